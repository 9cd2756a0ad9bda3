// SPDX-License-Identifier: MIT
// Writes the extension's semanticTokenScopes contribution from the token
// table: for each semantic type and modifiers that a token code is sent as,
// the TextMate scope of its Pygments type, so that a theme without semantic
// colours still colours the types that have no standard scope (a colour
// word, a line thickness, a drawing style).  Run by the build:
//   formulalex_vscode_scopes SCOPES.json ROWS.json
// ROWS.json is the token table's rows that the extension's tests read: each
// code's name, semantic type and modifiers, and light and dark looks.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "formulalex.h"

namespace {

// The TextMate scope of a Pygments type: the entry of its longest prefix.
const char *ScopeOf(const std::string &pygments) {
    static const struct {
        const char *pygments;
        const char *scope;
    } kScopes[] = {
        {"Name.Builtin", "support.function"},
        {"Name", "variable.other"},
        {"Keyword.Constant", "constant.language"},
        {"Keyword.Pseudo", "keyword.other"},
        {"Keyword.Type", "storage.type"},
        {"Keyword", "keyword.control"},
        {"Literal.Number.Hex", "constant.numeric.hex"},
        {"Literal.Number", "constant.numeric"},
        {"Literal.String", "string.quoted"},
        {"Operator", "keyword.operator"},
        {"Comment", "comment.block"},
        {"Generic.Error", "invalid.illegal"},
    };
    const char *best = nullptr;
    std::size_t best_length = 0;
    for (const auto &entry : kScopes) {
        const std::size_t n = std::strlen(entry.pygments);
        const bool prefix = pygments.compare(0, n, entry.pygments) == 0 &&
                            (pygments.size() == n || pygments[n] == '.');
        if (prefix && n > best_length) {
            best = entry.scope;
            best_length = n;
        }
    }
    return best;
}

// Writes the rows to `file`; false when it cannot.
bool WriteRows(const char *file) {
    std::FILE *out = std::fopen(file, "w");
    if (out == nullptr) {
        std::perror(file);
        return false;
    }
    std::fprintf(out, "[");
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style *s = formulalex_token_style(code);
        // Every text of the table is plain ASCII with no quote or backslash.
        std::fprintf(
            out,
            "%s\n  {\"code\": %d, \"name\": \"%s\", \"semanticType\": \"%s\", "
            "\"semanticModifiers\": \"%s\", \"light\": \"%s\", \"lightBackground\": \"%s\", "
            "\"dark\": \"%s\", \"darkBackground\": \"%s\", \"font\": \"%s\"}",
            code == 0 ? "" : ",", s->code, s->name, s->semantic_type, s->semantic_modifiers,
            s->light, s->light_background, s->dark, s->dark_background, s->font);
    }
    std::fprintf(out, "\n]\n");
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: formulalex_vscode_scopes SCOPES.json ROWS.json\n");
        return 2;
    }
    std::map<std::string, std::string> scopes;  // selector -> scope
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style *style = formulalex_token_style(code);
        if (*style->semantic_type == '\0') continue;
        // "function" with "defaultLibrary": "function.defaultLibrary".
        std::string selector = style->semantic_type;
        if (*style->semantic_modifiers != '\0') selector += '.';
        for (const char *m = style->semantic_modifiers; *m != '\0'; ++m)
            selector += *m == ' ' ? '.' : *m;
        const char *scope = ScopeOf(style->pygments_type);
        if (scope == nullptr) {
            std::fprintf(stderr, "%s: no TextMate scope for the Pygments type %s\n", style->name,
                         style->pygments_type);
            return 1;
        }
        const std::string full = std::string(scope) + ".formula";
        const auto [at, added] = scopes.emplace(selector, full);
        if (!added && at->second != full) {
            std::fprintf(stderr, "%s: %s is %s, but another code of it is %s\n", style->name,
                         selector.c_str(), full.c_str(), at->second.c_str());
            return 1;
        }
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "[\n  {\n    \"language\": \"formula\",\n    \"scopes\": {");
    const char *separator = "\n";
    for (const auto &[selector, scope] : scopes) {
        std::fprintf(out, "%s      \"%s\": [\"%s\"]", separator, selector.c_str(), scope.c_str());
        separator = ",\n";
    }
    std::fprintf(out, "\n    }\n  }\n]\n");
    if (std::fclose(out) != 0) return 1;
    return WriteRows(argv[2]) ? 0 : 1;
}
