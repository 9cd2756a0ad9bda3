// SPDX-License-Identifier: MIT
// The server's settings: the encoding the files are stored in and the two
// keyword lists, from initializationOptions and
// workspace/didChangeConfiguration, with the shipped lists as defaults.
#ifndef FORMULALEX_LSP_SETTINGS_H
#define FORMULALEX_LSP_SETTINGS_H

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/document.h"

namespace formulalex::lsp {

constexpr std::int64_t kMostDiagnostics = 1000000;

// Takes the values that `value` holds: an object with a "formulalex" member
// holding "encoding" ("utf-8" or "gbk"), "keywords1" and "keywords2"
// (strings of words) and "maxDiagnostics" (the most diagnostics published
// for one document, 1 to kMostDiagnostics), or those members directly.  A
// member that is null is the setting unset: its value in `defaults` (an
// editor sends null for a setting the user has removed); a member left out
// keeps its value.  Returns false, changing nothing, when a value is of the
// wrong kind.
bool ApplySettings(const nlohmann::json &value, const DocumentSettings &defaults,
                   DocumentSettings &settings, std::string &error);

}  // namespace formulalex::lsp

#endif
