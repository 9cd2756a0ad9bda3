// SPDX-License-Identifier: MIT
// Reading the cross-face cases and the C API's answers for them.
#include "face_cases.h"

#include <fstream>
#include <memory>
#include <stdexcept>

#include "formulalex.h"

namespace faces {

namespace {

// Takes two hex digits per byte, so "7b0a" gives the bytes 0x7B 0x0A, NULs included; an empty
// string gives no bytes.
std::string FromHex(const std::string &hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Every name other than the two tested here selects guessing, without an error.
int EncodingOf(const std::string &name) {
    if (name == "utf-8") return FORMULALEX_UTF8;
    if (name == "gbk") return FORMULALEX_GBK;
    return FORMULALEX_ENCODING_GUESS;
}

// Lets the unique_ptr in Reference release the result on the early return as well as the normal
// one.
struct Free {
    void operator()(formulalex_problems *p) const { formulalex_problems_free(p); }
};

}  // namespace

// Throws when the file cannot be opened, is not valid JSON, or a case lacks one of the four keys.
std::vector<Case> ReadCases(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Case> cases;
    for (const nlohmann::json &c : nlohmann::json::parse(in))
        cases.push_back(
            {c.at("name"), FromHex(c.at("bytes")), c.at("encoding"), c.at("condition")});
    return cases;
}

// An empty result can also mean no problems, so callers tell failure by the string, which is
// written only on failure and must come in empty.
std::vector<nlohmann::ordered_json> Reference(const Case &c, std::string &failure) {
    std::vector<nlohmann::ordered_json> records;
    const std::unique_ptr<formulalex_problems, Free> problems(
        formulalex_check(c.bytes.data(), c.bytes.size(), EncodingOf(c.encoding), c.condition));
    // The null test comes first so that the error query never receives a null result.
    if (!problems || formulalex_problems_error(problems.get()) != nullptr) {
        failure = "the check of " + c.name + " failed";
        return records;
    }
    // Taken from the result rather than from the case, which may have asked for a guess.
    const char *encoding =
        formulalex_problems_encoding(problems.get()) == FORMULALEX_GBK ? "GBK" : "UTF-8";
    for (std::size_t i = 0; i < formulalex_problem_count(problems.get()); ++i) {
        const formulalex_problem &p = *formulalex_problem_at(problems.get(), i);
        // ordered_json keeps the keys in the order written here, and the values are copies that
        // outlive the result.
        records.push_back({{"case", c.name},
                           {"offset", p.offset},
                           {"length", p.length},
                           {"line", p.line},
                           {"char_column", p.char_column},
                           {"byte_column", p.byte_column},
                           {"kind", formulalex_problem_kind_name(p.kind)},
                           {"severity", p.severity == FORMULALEX_SEVERITY_NOTE ? "note" : "error"},
                           {"message", p.message},
                           {"encoding", encoding}});
    }
    return records;
}

}  // namespace faces
