// SPDX-License-Identifier: MIT
// Parsing message bodies within bounds: the value built is the JSON
// library's own, and the bounds refuse what they refused, no more and no
// less.  (The work of parsing is counted in message_parser_work_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "json_shapes.h"
#include "lsp/message_parser.h"

namespace lsp = formulalex::lsp;

namespace {

using nlohmann::json;
using testing_lsp::Elements;
using testing_lsp::Members;
using testing_lsp::Nested;

// Random values: what the parser builds is what the library's own parser
// builds of the same text (a key given twice keeps its last value).
TEST(MessageParser, BuildsTheValueTheLibrarysParserBuilds) {
    std::mt19937 random(17);
    const char *const keys[] = {"a", "b", "id", "\xE7\x9F\xAD", ""};
    std::function<std::string(int)> any = [&](int depth) -> std::string {
        switch (random() % (depth > 0 ? 9 : 6)) {
        case 0: return "null";
        case 1: return random() % 2 ? "true" : "false";
        case 2: return std::to_string(static_cast<int>(random() % 2000) - 1000);
        case 3: return random() % 2 ? "1.5e300" : "18446744073709551615";
        case 4: return "\"t\\u00e9\\ud83d\\ude00\\n\"";
        case 5: return "-0.25";
        case 6: {
            std::string s = "[";
            for (std::size_t n = random() % 5, i = 0; i < n; ++i)
                s += (i ? "," : "") + any(depth - 1);
            return s + "]";
        }
        default: {
            std::string s = "{";
            for (std::size_t n = random() % 5, i = 0; i < n; ++i)
                s += std::string(i ? "," : "") + "\"" + keys[random() % std::size(keys)] +
                     "\":" + any(depth - 1);
            return s + "}";
        }
        }
    };
    for (int round = 0; round < 2000; ++round) {
        const std::string body = " " + any(5) + "\n";
        SCOPED_TRACE(body);
        std::string why;
        const json value = lsp::ParseMessage(body, why);
        ASSERT_EQ(why, "");
        ASSERT_EQ(value, json::parse(body));
    }
}

TEST(MessageParser, TheBoundsRefuseWhatTheyRefused) {
    const std::string deep = "nested more than 256 deep", many = "more than 200000 values";
    const struct {
        const char *what;
        std::string body;
        std::string why;  // empty: read
    } cases[] = {
        {"256 deep", Nested(256), ""},
        {"257 deep", Nested(257), deep},
        {"257 deep in an object", "{\"a\":" + Nested(256) + "}", deep},
        {"200,000 values", Elements(199999, "0"), ""},
        {"200,001 values", Elements(200000, "0"), many},
        {"200,001 values of objects", Members(200000, "{}"), many},
        {"too deep first, then too many", "[" + Nested(300) + "," + Elements(200000, "0") + "]",
         deep},
        {"too many first, then too deep", "[" + Elements(200000, "0") + "," + Nested(300) + "]",
         many},
        {"too deep, and not JSON after it", Nested(300) + ",", "not JSON"},
        {"too many, and not JSON after it", Elements(200000, "0") + "]", "not JSON"},
        {"not JSON", "{\"a\":}", "not JSON"},
        {"nothing", "", "not JSON"},
        {"two values", "{} {}", "not JSON"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const json value = lsp::ParseMessage(c.body, why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(value.is_discarded(), !c.why.empty());
    }
}

}  // namespace
