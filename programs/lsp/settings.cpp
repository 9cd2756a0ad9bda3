// SPDX-License-Identifier: MIT
// Reading the server's settings.
#include "lsp/settings.h"

#include "lsp/params.h"
#include "common/words.h"

namespace formulalex::lsp {

namespace {

// A setting's value as the user wrote it, cut short when long.
std::string Quoted(const nlohmann::json &value) {
    // Bytes that are not valid UTF-8 are replaced in the output; with the strict handler dump
    // would throw while the error message is being built.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

}  // namespace

bool ApplySettings(const nlohmann::json &value, const DocumentSettings &defaults,
                   DocumentSettings &settings, std::string &error) {
    // A value that is no object counts as success with nothing to apply, and `error` is left as it
    // was.
    if (!value.is_object()) return true;
    const nlohmann::json &v = value.contains("formulalex") ? value["formulalex"] : value;
    if (!v.is_object()) return true;
    // Changes gather in a copy, so a bad later member cannot leave the earlier ones half applied.
    DocumentSettings next = settings;
    // The contains test must come first: operator[] on a const object requires the key to exist.
    const auto unset = [&](const char *key) { return v.contains(key) && v[key].is_null(); };
    if (unset("encoding")) next.encoding = defaults.encoding;
    else if (v.contains("encoding")) {
        const nlohmann::json &e = v["encoding"];
        // A value that is not a string gives an empty name, which matches no encoding and so ends
        // in the error below.
        const std::string name =
            e.is_string() ? common::UpperCase(e.get<std::string>()) : std::string();
        if (name == "UTF-8" || name == "UTF8") next.encoding = common::Encoding::kUtf8;
        else if (name == "GBK" || name == "CP936") next.encoding = common::Encoding::kGbk;
        else {
            error = "formulalex.encoding: " + Quoted(e) + " is neither \"utf-8\" nor \"gbk\"";
            return false;
        }
    }
    if (unset("maxDiagnostics")) next.max_diagnostics = defaults.max_diagnostics;
    try {
        // Read after the null case above, so `now` is the default for a null member and the
        // current value otherwise.
        const auto now = static_cast<std::int64_t>(next.max_diagnostics);
        next.max_diagnostics = static_cast<std::size_t>(
            Param(v, "formulalex")["maxDiagnostics"].Integer(now, 1, kMostDiagnostics));
    } catch (const Failure &e) {
        error = e.what();
        return false;
    }
    for (int set = 0; set < 2; ++set) {
        // Set 0 reads "keywords1", set 1 "keywords2".
        const std::string key = "keywords" + std::to_string(set + 1);
        if (unset(key.c_str())) next.scan.keywords[set] = defaults.scan.keywords[set];
        // Null was dealt with just above and must not reach the string check, which would reject
        // it.
        if (!v.contains(key) || v[key].is_null()) continue;
        if (!v[key].is_string()) {
            error = "formulalex." + key + ": " + Quoted(v[key]) + " is not a string of words";
            return false;
        }
        next.scan.keywords[set] = v[key].get<std::string>();
    }
    settings = next;
    return true;
}

}  // namespace formulalex::lsp
