// SPDX-License-Identifier: MIT
// Reading framed messages from a byte stream: the bodies and the header
// blocks that cannot be read, whatever the sizes of the pieces the bytes
// come in, and reading going on after each failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "message_reader.h"

namespace {

using Read = std::vector<std::pair<bool, std::string>>;  // framed, text

std::string Frame(const std::string &body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

Read Feed(lsp::MessageReader &reader, const std::string &stream, std::size_t piece) {
    Read got;
    for (std::size_t i = 0; i < stream.size(); i += piece)
        reader.Feed(stream.data() + i, std::min(piece, stream.size() - i),
                    [&](lsp::MessageReader::Message &&m) { got.emplace_back(m.framed, std::move(m.text)); });
    return got;
}

struct Case {
    const char *what;
    std::string stream;
    Read messages;
};

TEST(MessageReader, ReadsBodiesAndReportsHeadersInPiecesOfAnySize) {
    const Case cases[] = {
        {"two messages", Frame("{\"a\":1}") + Frame("[]"), {{true, "{\"a\":1}"}, {true, "[]"}}},
        {"an empty body", "Content-Length: 0\r\n\r\n" + Frame("{}"), {{true, ""}, {true, "{}"}}},
        {"the header's name in any case, blanks around its value",
         "content-LENGTH:\t 2 \r\nContent-Type: application/json\r\n\r\n{}", {{true, "{}"}}},
        {"no length", "Content-Type: text\r\n\r\n" + Frame("{}"), {{false, "no Content-Length header"}, {true, "{}"}}},
        {"a length not a number", "Content-Length: twelve\r\n\r\n" + Frame("{}"),
         {{false, "Content-Length is not a number"}, {true, "{}"}}},
        {"a line without a colon", "Content-Length 2\r\n\r\n" + Frame("{}"),
         {{false, "header line without a colon"}, {true, "{}"}}},
        {"a body too large, skipped", Frame("[1,2,3,4,5,6,7,8,9]") + Frame("{}"),
         {{false, "message of 19 bytes is too large"}, {true, "{}"}}},
        {"a header block too long", std::string(9000, 'x') + "\r\n\r\n" + Frame("{}"),
         {{false, "header block longer than 8192 bytes"}, {true, "{}"}}},
    };
    for (const Case &c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(7), c.stream.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            lsp::MessageReader reader(16);
            EXPECT_EQ(Feed(reader, c.stream, piece), c.messages);
            EXPECT_FALSE(reader.InMessage());
        }
    }
}

TEST(MessageReader, IsInAMessageUntilItsLastByte) {
    const std::string stream = Frame("{}");
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        lsp::MessageReader reader;
        EXPECT_TRUE(Feed(reader, stream.substr(0, cut), cut).empty());
        EXPECT_TRUE(reader.InMessage());
        EXPECT_EQ(Feed(reader, stream.substr(cut), stream.size()), (Read{{true, "{}"}}));
        EXPECT_FALSE(reader.InMessage());
    }
}

}  // namespace
