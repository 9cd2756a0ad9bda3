// SPDX-License-Identifier: MIT
// The work of parsing a message body, counted: bodies of many small
// objects, as the members of an object or the elements of an array, and
// nested shapes, within the bounds, take the parser's handler at most one
// call per byte and the JSON library a number of checks (json_work.h)
// that grows with the body, not with its square.  The library's parser
// with a callback looked through an object's members at the end of every
// object in it: 2,763 checks a byte for 10,000 members, 10,244 for 40,000.
#include <gtest/gtest.h>

#include <string>

#include "json_shapes.h"
#include "lsp/message_parser.h"

namespace lsp = formulalex::lsp;

namespace {

using nlohmann::json;
using testing_lsp::Chain;
using testing_lsp::Elements;
using testing_lsp::Members;
using testing_lsp::Nested;

TEST(MessageParserWork, ManyObjectsAndNestedShapesTakeWorkLinearInTheirSize) {
    const struct {
        const char *what;
        std::string (*body)(std::size_t);
        bool counted;  // the body holds n values at its top
    } shapes[] = {
        {"members that are empty objects", [](std::size_t n) { return Members(n, "{}"); }, true},
        {"members that are objects of a member",
         [](std::size_t n) { return Members(n / 2, "{\"x\":1}"); }, false},
        {"elements that are empty objects", [](std::size_t n) { return Elements(n, "{}"); }, true},
        {"elements that are empty arrays", [](std::size_t n) { return Elements(n, "[]"); }, true},
        {"members of a member", [](std::size_t n) { return "{\"a\":" + Members(n, "{}") + "}"; },
         false},
        {"chains of objects 200 deep", [](std::size_t n) { return Elements(n / 201, Chain(200)); },
         false},
        {"arrays 250 deep", [](std::size_t n) { return Elements(n / 251, Nested(250)); }, false},
    };
    for (const auto &shape : shapes) {
        for (const std::size_t n : {std::size_t(10000), std::size_t(40000), std::size_t(199000)}) {
            SCOPED_TRACE(testing::Message() << shape.what << ", " << n);
            const std::string body = shape.body(n);
            std::string why;
            std::size_t events = 0;
            testing_lsp::json_checks = 0;
            const json value = lsp::ParseMessage(body, why, &events);
            const std::size_t checks = testing_lsp::json_checks;
            ASSERT_EQ(why, "");
            ASSERT_FALSE(value.is_discarded());
            EXPECT_LE(events, body.size());
            EXPECT_LE(checks, 16 * body.size());
            if (shape.counted) {
                EXPECT_EQ(value.size(), n);
            }
        }
    }
}

}  // namespace
