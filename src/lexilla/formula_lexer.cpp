// SPDX-License-Identifier: MIT
// The FORMULA lexer object: creation, properties and word lists.  Styling
// and folding are in styling.cpp, the style metadata in style_metadata.cpp.
#include "lexilla/formula_lexer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace formulalex::lexilla {

namespace {

// The declared property named `name`, or null.
const LexerProperty *Declared(const char *name) {
    if (name == nullptr) return nullptr;
    for (const LexerProperty &property : kLexerProperties)
        if (std::strcmp(property.name, name) == 0) return &property;
    return nullptr;
}

// The names of kLexerProperties, one a line, made when the library is built.
constexpr std::size_t NamesSize() {
    std::size_t size = 0;  // each name, and a line feed or the final NUL
    for (const LexerProperty &property : kLexerProperties)
        size += std::char_traits<char>::length(property.name) + 1;
    return size;
}
struct PropertyNamesText {
    char text[NamesSize()];
};
constexpr PropertyNamesText JoinedNames() {
    PropertyNamesText joined{};
    std::size_t at = 0;
    for (const LexerProperty &property : kLexerProperties) {
        if (at != 0) joined.text[at++] = '\n';
        for (const char *c = property.name; *c != '\0'; ++c) joined.text[at++] = *c;
    }
    joined.text[at] = '\0';
    return joined;
}
constexpr PropertyNamesText kPropertyNames = JoinedNames();

}  // namespace

bool IsFormulaLexerName(const char *name) {
    if (name == nullptr) return false;
    const char *expected = kLexerName;
    for (; *name != '\0' && *expected != '\0'; ++name, ++expected)
        if (UpperCasedAscii(*name) != *expected) return false;
    return *name == '\0' && *expected == '\0';
}

ILexer5 *FormulaLexer::Create() { return new (std::nothrow) FormulaLexer(); }

const char *FormulaLexer::PropertyNames() { return kPropertyNames.text; }

int FormulaLexer::PropertyType(const char *name) {
    const LexerProperty *declared = Declared(name);
    return declared == nullptr ? SC_TYPE_BOOLEAN : declared->type;
}

const char *FormulaLexer::DescribeProperty(const char *name) {
    const LexerProperty *declared = Declared(name);
    return declared == nullptr ? "" : declared->description;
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
    const LexerProperty *declared = Declared(name.c_str());
    if (declared == nullptr) return -1;
    bool &option = options_.*(declared->boolean);
    const bool on = std::atoi(value.c_str()) != 0;
    if (on == option) return -1;
    option = on;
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
