// SPDX-License-Identifier: MIT
// Reading framed messages from a byte stream: the bodies and the header
// blocks that cannot be read, whatever the sizes of the pieces the bytes
// come in, and reading going on after each failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lsp/message_reader.h"

namespace lsp = formulalex::lsp;

namespace {

using Read = std::vector<std::pair<bool, std::string>>;  // framed, text

// The length counts the body's bytes, not its characters, and an empty body still gets a header.
// Frame("[]") gives "Content-Length: 2", a blank line, then the two bytes.
std::string Frame(const std::string &body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Cuts the stream into pieces and gathers what the reader hands over, in order. The reader keeps
// its state between calls, so a test may feed one stream through several calls. A piece of 0 would
// never advance the loop on a stream that is not empty.
Read Feed(lsp::MessageReader &reader, const std::string &stream, std::size_t piece) {
    Read got;
    // The last piece is cut to what is left: the 23 bytes of Frame("{}") in pieces of 7 go in as
    // 7, 7, 7 and 2.
    for (std::size_t i = 0; i < stream.size(); i += piece)
        reader.Feed(stream.data() + i, std::min(piece, stream.size() - i),
                    [&](lsp::MessageReader::Message &&m) {
                        // When framed is false, the text is the reason for the failure in place of
                        // a body, so one list holds both kinds in the order they came.
                        got.emplace_back(m.framed, std::move(m.text));
                    });
    return got;
}

struct Case {
    const char *what;
    std::string stream;
    Read messages;
};

// True while a message has begun but not ended: a message that comes
// next is then not read as it was sent.  Asked of a copy, fed a blank
// line (passed over between messages, where it ends a header block begun)
// and a message.
bool InMessage(const lsp::MessageReader &reader) {
    lsp::MessageReader copy = reader;
    return Feed(copy, "\r\n\r\n" + Frame("{}"), 1000) != Read{{true, "{}"}};
}

TEST(MessageReader, ReadsBodiesAndReportsHeadersInPiecesOfAnySize) {
    const Case cases[] = {
        {"two messages", Frame("{\"a\":1}") + Frame("[]"), {{true, "{\"a\":1}"}, {true, "[]"}}},
        {"an empty body", "Content-Length: 0\r\n\r\n" + Frame("{}"), {{true, ""}, {true, "{}"}}},
        {"the header's name in any case, blanks around its value",
         "content-LENGTH:\t 2 \r\nContent-Type: application/json\r\n\r\n{}",
         {{true, "{}"}}},
        {"no length",
         "Content-Type: text\r\n\r\n" + Frame("{}"),
         {{false, "no Content-Length header"}, {true, "{}"}}},
        {"a length not a number",
         "Content-Length: twelve\r\n\r\n" + Frame("{}"),
         {{false, "Content-Length is not a number"}, {true, "{}"}}},
        {"a line without a colon",
         "Content-Length 2\r\n\r\n" + Frame("{}"),
         {{false, "header line without a colon"}, {true, "{}"}}},
        {"a body too large, skipped",
         Frame("[1,2,3,4,5,6,7,8,9]") + Frame("{}"),
         {{false, "message of 19 bytes is too large"}, {true, "{}"}}},
        {"a header block too long",
         std::string(9000, 'x') + "\r\n\r\n" + Frame("{}"),
         {{false, "header block longer than 8192 bytes"}, {true, "{}"}}},
    };
    for (const Case &c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(7), c.stream.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            lsp::MessageReader reader(16);
            EXPECT_EQ(Feed(reader, c.stream, piece), c.messages);
            EXPECT_FALSE(InMessage(reader));
        }
    }
}

// A client sends its body after a header, however bad the header: reading
// starts again at the next header, so the good message after it is read.
TEST(MessageReader, FindsTheNextMessageAfterABadHeaderAndTheBodySentWithIt) {
    const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\"}";
    const std::string good = "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\"}";
    const std::string n = std::to_string(body.size());
    struct Bad {
        const char *what;
        std::string header;
        Read before;  // what is read of the bad message itself
    };
    const Bad cases[] = {
        {"a length not a number",
         "Content-Length: forty\r\n\r\n",
         {{false, "Content-Length is not a number"}}},
        {"a negative length",
         "Content-Length: -" + n + "\r\n\r\n",
         {{false, "Content-Length is not a number"}}},
        {"a hex length",
         "Content-Length: 0x2f\r\n\r\n",
         {{false, "Content-Length is not a number"}}},
        {"a length with a sign",
         "Content-Length: +" + n + "\r\n\r\n",
         {{false, "Content-Length is not a number"}}},
        {"no Content-Length",
         "Content-Type: application/json\r\n\r\n",
         {{false, "no Content-Length header"}}},
        {"a line without a colon",
         "Content-Length " + n + "\r\n\r\n",
         {{false, "header line without a colon"}}},
        {"a header block too long",
         "X-Padding: " + std::string(9000, 'x') + "\r\n\r\n",
         {{false, "header block longer than 8192 bytes"}}},
        {"a length a few bytes short",
         "Content-Length: " + std::to_string(body.size() - 3) + "\r\n\r\n",
         {{true, body.substr(0, body.size() - 3)}, {false, "no Content-Length header"}}},
        // Line ends of LF alone are read as CRLF.
        {"LF line ends", "Content-Length: " + n + "\n\n", {{true, body}}},
    };
    for (const Bad &c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(100000)}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            lsp::MessageReader reader;
            Read want = c.before;
            want.emplace_back(true, good);
            want.emplace_back(true, good);
            EXPECT_EQ(Feed(reader, c.header + body + Frame(good) + Frame(good), piece), want);
            EXPECT_FALSE(InMessage(reader));
        }
    }
}

// Lengths past what 32 or 64 bits hold are too large, whatever the size of
// size_t: never read modulo either, which would frame the "{}" after the
// header as the body of 2 bytes.  One that 64 bits hold is skipped by its
// count; one they cannot is not, and the next header is read.
TEST(MessageReader, LengthsPast32And64BitsAreTooLarge) {
    const std::string next = Frame("{}");
    const struct {
        const char *what;
        std::string length;
        Read messages;
        bool skipping;  // the bytes after the header are skipped as its body
    } cases[] = {
        {"2^32 + 2", "4294967298", {{false, "message of 4294967298 bytes is too large"}}, true},
        {"2^32 + 2 with leading zeros",
         "0000000000004294967298",
         {{false, "message of 4294967298 bytes is too large"}},
         true},
        {"2^64 - 2",
         "18446744073709551614",
         {{false, "message of 18446744073709551614 bytes is too large"}},
         true},
        {"2^64 - 1",
         "18446744073709551615",
         {{false, "message of 18446744073709551615 bytes is too large"}, {true, "{}"}},
         false},
        {"2^64 + 2",
         "18446744073709551618",
         {{false, "message of 18446744073709551618 bytes is too large"}, {true, "{}"}},
         false},
        {"40 digits",
         "1234567890123456789012345678901234567890",
         {{false, "message of 1234567890123456789012345678901234567890 bytes is too large"},
          {true, "{}"}},
         false},
        {"a small length with leading zeros",
         "00000000000000000000002",
         {{true, "{}"}, {true, "{}"}},
         false},
    };
    for (const auto &c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(1000)}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            lsp::MessageReader reader;
            EXPECT_EQ(Feed(reader, "Content-Length: " + c.length + "\r\n\r\n{}" + next, piece),
                      c.messages);
            EXPECT_EQ(InMessage(reader), c.skipping);
        }
    }
}

// A length a few bytes long takes the start of the next header: that
// message is lost, and reading goes on at the one after it.
TEST(MessageReader, ALengthTooLongLosesOnlyTheNextMessage) {
    const std::string body = "{\"id\":1}", good = "{\"id\":2}";
    lsp::MessageReader reader;
    const Read got = Feed(reader,
                          "Content-Length: " + std::to_string(body.size() + 4) + "\r\n\r\n" + body +
                              Frame(good) + Frame(good),
                          3);
    // The length says 12 for a body of 8 bytes, so "Cont" is taken along. What remains of that
    // header, "ent-Length: 8", names no length, and its message is dropped with one failure.
    EXPECT_EQ(got,
              (Read{{true, body + "Cont"}, {false, "no Content-Length header"}, {true, good}}));
}

TEST(MessageReader, IsInAMessageUntilItsLastByte) {
    const std::string stream = Frame("{}");
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        lsp::MessageReader reader;
        EXPECT_TRUE(Feed(reader, stream.substr(0, cut), cut).empty());
        EXPECT_TRUE(InMessage(reader));
        EXPECT_EQ(Feed(reader, stream.substr(cut), stream.size()), (Read{{true, "{}"}}));
        EXPECT_FALSE(InMessage(reader));
    }
}

}  // namespace
