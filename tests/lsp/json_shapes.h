// SPDX-License-Identifier: MIT
// JSON texts of many small values, for the tests of the message parser:
// members or elements by the thousand, and nestings.
#ifndef FORMULALEX_TESTS_LSP_JSON_SHAPES_H
#define FORMULALEX_TESTS_LSP_JSON_SHAPES_H

#include <cstddef>
#include <string>

namespace testing_lsp {

// `count` members {"k0":V,"k1":V,...} of the value V in an object.
inline std::string Members(std::size_t count, const std::string &value) {
    std::string body = "{";
    for (std::size_t i = 0; i < count; ++i)
        body += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + value;
    return body + "}";
}

// `count` elements [V,V,...] in an array.
inline std::string Elements(std::size_t count, const std::string &value) {
    std::string body = "[";
    for (std::size_t i = 0; i < count; ++i) body += (i ? "," : "") + value;
    return body + "]";
}

// `depth` arrays, one inside the other.
inline std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Objects `depth` deep, {"a":{"a":...0}}.
inline std::string Chain(std::size_t depth) {
    std::string chain;
    for (std::size_t i = 0; i < depth; ++i) chain += "{\"a\":";
    return chain + "0" + std::string(depth, '}');
}

}  // namespace testing_lsp

#endif
