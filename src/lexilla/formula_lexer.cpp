// SPDX-License-Identifier: MIT
// The FORMULA lexer object: creation, properties and word lists.  Styling
// and folding are in styling.cpp, the style metadata in style_metadata.cpp.
#include "lexilla/formula_lexer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace formulalex::lexilla {

namespace {

constexpr char kFold[] = "fold";
constexpr char kFoldComment[] = "fold.comment";

}  // namespace

bool IsFormulaLexerName(const char *name) {
    if (name == nullptr) return false;
    const char *expected = kLexerName;
    for (; *name != '\0' && *expected != '\0'; ++name, ++expected)
        if (UpperCasedAscii(*name) != *expected) return false;
    return *name == '\0' && *expected == '\0';
}

ILexer5 *FormulaLexer::Create() { return new (std::nothrow) FormulaLexer(); }

const char *FormulaLexer::PropertyNames() { return "fold\nfold.comment"; }

int FormulaLexer::PropertyType(const char *) { return SC_TYPE_BOOLEAN; }

const char *FormulaLexer::DescribeProperty(const char *name) {
    if (name == nullptr) return "";
    if (std::strcmp(name, kFold) == 0)
        return "Enables folding (1) or disables it (0, the default).";
    if (std::strcmp(name, kFoldComment) == 0)
        return "With folding on, a brace comment that spans several lines folds (1, the default) "
               "or not (0).";
    return "";
}

// Out of memory, a property or a word list is left as it was: no exception
// may reach the editor.
Sci_Position FormulaLexer::PropertySet(const char *key, const char *val) {
    if (key == nullptr) return -1;
    try {
        return StoreProperty(key, val == nullptr ? "" : val);
    } catch (...) {
        return -1;
    }
}

Sci_Position FormulaLexer::StoreProperty(const std::string &name, const char *val) {
    const std::string value(val);
    Property *stored = FindProperty(name.c_str());
    if (stored == nullptr) stored = &properties_.emplace_back(Property{name, std::string()});
    stored->value = value;
    bool *flag = name == kFold ? &fold_ : (name == kFoldComment ? &fold_comment_ : nullptr);
    if (flag == nullptr) return -1;
    const bool on = std::atoi(value.c_str()) != 0;
    if (on == *flag) return -1;
    *flag = on;
    return 0;  // fold levels change over the whole document
}

FormulaLexer::Property *FormulaLexer::FindProperty(const char *key) {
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
    if (WordListTooLong(wl)) return -1;  // refused: the list stays as it was
    // Out of memory the set stays as it was too.
    const LoadResult loaded = scanner_.SetKeywords(n, wl, WordListRule::UPPER_CASED);
    return loaded == LoadResult::CHANGED ? 0 : -1;  // names anywhere may change colour
}

}  // namespace formulalex::lexilla
