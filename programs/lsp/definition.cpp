// SPDX-License-Identifier: MIT
// Finding the definition of the name under the cursor.
#include "lsp/definition.h"

#include "lsp/names.h"
#include "lsp/statements.h"

namespace formulalex::lsp {

// Finds the definition that applies to the name at the cursor by comparing name keys. It prefers
// the definition the cursor stands on, then the last listed one that ends before the name, then
// the first with that key. Without a name or a match it answers null.
json DefinitionAt(const Document &document, PositionEncoding encoding, const std::string &uri,
                  std::size_t at) {
    const std::optional<common::Token> name = NameAt(document, at);
    if (!name) return nullptr;
    const std::string key = NameKey(document, *name);
    const std::vector<Definition> definitions = FindDefinitions(document);
    const Definition *first = nullptr, *in_force = nullptr;
    for (const Definition &d : definitions) {
        if (NameKey(document, {d.name_start, d.name_end - d.name_start, TOKEN_NAME}) != key)
            continue;
        if (d.name_start == name->offset) {
            in_force = &d;
            break;
        }
        if (first == nullptr) first = &d;
        // With definitions ending at 10 and 30, a use at 40 gets the second and a use at 20 the
        // first.
        if (d.end <= name->offset) in_force = &d;
    }
    const Definition *chosen = in_force != nullptr ? in_force : first;
    if (chosen == nullptr) return nullptr;
    return {{"uri", uri},
            {"range", Positions(document, encoding)
                          .RangeOf(chosen->name_start, chosen->name_end - chosen->name_start)}};
}

}  // namespace formulalex::lsp
