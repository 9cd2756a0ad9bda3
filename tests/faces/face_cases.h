// SPDX-License-Identifier: MIT
// The cross-face cases (cases.json) and the C API's answers for them, as
// JSON records: what every face must give.
#ifndef FORMULALEX_TESTS_FACE_CASES_H
#define FORMULALEX_TESTS_FACE_CASES_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace faces {

struct Case {
    std::string name;
    std::string bytes;
    std::string encoding;  // "guess", "utf-8" or "gbk"
    int condition;
};

std::vector<Case> ReadCases(const std::string &path);

// formulalex_check's problems of the case, each as
//   {"case","offset","length","line","char_column","byte_column","kind",
//    "severity","message","encoding"}
// in the order found.  Empty, with `failure` set, when the check failed.
std::vector<nlohmann::ordered_json> Reference(const Case &c, std::string &failure);

}  // namespace faces

#endif
