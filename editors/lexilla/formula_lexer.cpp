// The FORMULA lexer object: creation, properties and word lists.  Styling
// and folding are in styling.cpp, the style metadata in style_metadata.cpp.
#include "formula_lexer.h"

#include <cstdlib>
#include <new>

namespace formulalex::lexilla {

namespace {

constexpr char kFold[] = "fold";
constexpr char kFoldComment[] = "fold.comment";

char UpperCased(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The words of an editor's word list (separated by any run of blanks, as
// editors write them across continued lines), upper-cased and joined by
// single spaces: the form the keyword sets are loaded from.
std::string NormalisedWordList(const char *list) {
    std::string words;
    if (list == nullptr) return words;
    bool in_word = false;
    for (const char *p = list; *p != '\0'; ++p) {
        if (IsBlank(*p)) {
            in_word = false;
            continue;
        }
        if (!in_word && !words.empty()) words += ' ';
        in_word = true;
        words += UpperCased(*p);
    }
    return words;
}

}  // namespace

bool IsFormulaLexerName(const char *name) {
    if (name == nullptr) return false;
    const char *expected = kLexerName;
    for (; *name != '\0' && *expected != '\0'; ++name, ++expected)
        if (UpperCased(*name) != *expected) return false;
    return *name == '\0' && *expected == '\0';
}

ILexer5 *FormulaLexer::Create() { return new (std::nothrow) FormulaLexer(); }

const char *FormulaLexer::PropertyNames() { return "fold\nfold.comment"; }

int FormulaLexer::PropertyType(const char *) { return SC_TYPE_BOOLEAN; }

const char *FormulaLexer::DescribeProperty(const char *name) {
    if (name == nullptr) return "";
    const std::string key(name);
    if (key == kFold) return "Enables folding (1) or disables it (0, the default).";
    if (key == kFoldComment)
        return "With folding on, a brace comment that spans several lines folds (1, the default) "
               "or not (0).";
    return "";
}

Sci_Position FormulaLexer::PropertySet(const char *key, const char *val) {
    if (key == nullptr) return -1;
    const std::string name(key);
    const std::string value(val == nullptr ? "" : val);
    Property *stored = FindProperty(name);
    if (stored == nullptr) stored = &properties_.emplace_back(Property{name, std::string()});
    stored->value = value;
    bool *flag = name == kFold ? &fold_ : (name == kFoldComment ? &fold_comment_ : nullptr);
    if (flag == nullptr) return -1;
    const bool on = std::atoi(value.c_str()) != 0;
    if (on == *flag) return -1;
    *flag = on;
    return 0;  // fold levels change over the whole document
}

FormulaLexer::Property *FormulaLexer::FindProperty(const std::string &key) {
    for (Property &property : properties_)
        if (property.key == key) return &property;
    return nullptr;
}

const char *FormulaLexer::PropertyGet(const char *key) {
    if (key == nullptr) return "";
    const Property *found = FindProperty(key);
    return found == nullptr ? "" : found->value.c_str();
}

const char *FormulaLexer::DescribeWordListSets() {
    return "Keywords, usually the function names (styled as TOKEN_KEYWORD1)\n"
           "Keywords of the second kind (styled as TOKEN_KEYWORD2)";
}

Sci_Position FormulaLexer::WordListSet(int n, const char *wl) {
    if (n != 0 && n != 1) return -1;
    std::string words = NormalisedWordList(wl);
    if (words == word_lists_[n]) return -1;
    keywords_[n].Load(words.c_str());
    word_lists_[n].swap(words);
    return 0;  // names anywhere may change colour
}

}  // namespace formulalex::lexilla
