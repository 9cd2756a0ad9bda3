// SPDX-License-Identifier: MIT
// Messages as the server writes them: the numbers of packed tokens become
// an array's elements in JSON that parses to the numbers they stand for,
// the Content-Length is the body's exact size, and the bytes go out in
// chunks of at most kChunkSize.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lsp/message_writer.h"
#include "packed_numbers.h"
#include "support/framed.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using Numbers = std::vector<std::uint32_t>;

// The body of a framed message, checked against its header.
json ParsedBody(const std::string &framed) {
    // The checks here are EXPECTs, so a wrong header is reported and the body is still returned
    // for the caller to compare. The text streamed after the first check is cut to 40 bytes, as a
    // whole message may be very long.
    const std::string head = "Content-Length: ";
    const std::size_t blank = framed.find("\r\n\r\n");
    EXPECT_EQ(framed.compare(0, head.size(), head), 0) << framed.substr(0, 40);
    EXPECT_NE(blank, std::string::npos);
    // Without this return npos + 4 would wrap round to 3, and the body would be taken from inside
    // the header.
    if (blank == std::string::npos) return json();
    const std::string body = framed.substr(blank + 4);
    // Compared as text, so the header must hold the plain decimal size and nothing more before the
    // blank line: for the body "[]" exactly "2".
    EXPECT_EQ(framed.substr(head.size(), blank - head.size()), std::to_string(body.size()));
    // With exceptions turned off by the last argument, malformed JSON comes back as a discarded
    // value, which a caller can test with is_discarded().
    return json::parse(body, nullptr, false);
}

// A random shift of 0 to 31 bits spreads the numbers over all magnitudes; unshifted, about three
// in four would have ten digits. The seed fixes the sequence, so a failure can be repeated.
Numbers Random(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    Numbers n(count);
    for (std::uint32_t &x : n) x = rng() >> (rng() % 32);
    return n;
}

TEST(MessageWriter, PackedNumbersAreWrittenAsTheArrayTheyStandFor) {
    const struct {
        const char *name;
        Numbers numbers;
    } cases[] = {
        {"none", {}},
        {"zero", {0}},
        {"the largest", {0xFFFFFFFFu}},
        {"every digit count",
         {0, 9, 10, 99, 100, 127, 128, 16383, 16384, 999999999, 1000000000, 0xFFFFFFFFu}},
        // About 1 MB of text: many chunks, numbers cut between them.
        {"more than a chunk", Random(120000, 1)},
    };
    for (const auto &c : cases) {
        const auto packed = std::make_shared<const std::string>(testing_lsp::Pack(c.numbers));
        lsp::JsonText text;
        // The bounds given to Numbers are byte offsets into the packed string, not counts of
        // numbers. The first End below closes the array, the second the object.
        text.Object().Member("id", "x").Key("data").Array().Numbers(packed, 0, packed->size());
        text.End().End();
        const json body = ParsedBody(framing::Framed(text));
        ASSERT_FALSE(body.is_discarded()) << c.name;
        // An empty vector becomes an empty JSON array, so the case "none" requires [] from the
        // writer and would fail on null.
        EXPECT_EQ(body, json({{"id", "x"}, {"data", c.numbers}})) << c.name;
    }
}

TEST(MessageWriter, APartOfThePackedNumbersIsWrittenAlone) {
    const Numbers numbers = {5, 300, 0xFFFFFFFFu, 0, 128, 7};
    const auto packed = std::make_shared<const std::string>(testing_lsp::Pack(numbers));
    // The bounds must fall between two numbers, so they are computed from the packed sizes of the
    // first and the last one: from skips the 5, to stops before the 7, and 300 to 128 remain.
    const std::size_t from = testing_lsp::Pack({5}).size(),
                      to = packed->size() - testing_lsp::Pack({7}).size();
    const struct {
        const char *name;
        std::size_t from, to;
        Numbers expected;
    } cases[] = {
        {"the middle", from, to, {300, 0xFFFFFFFFu, 0, 128}},
        {"nothing at the start", 0, 0, {}},
        {"nothing at the end", packed->size(), packed->size(), {}},
        {"the last", to, packed->size(), {7}},
    };
    for (const auto &c : cases) {
        lsp::JsonText text;
        text.Array().Numbers(packed, c.from, c.to).End();
        // Both empty ranges must still give the array's brackets, since json of an empty vector is
        // [].
        EXPECT_EQ(ParsedBody(framing::Framed(text)), json(c.expected)) << c.name;
    }
}

TEST(MessageWriter, JsonValuesAreWrittenWithBytesThatAreNotUtf8Replaced) {
    // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
    // b is one.
    const json message = {{"jsonrpc", "2.0"},
                          {"method", "m"},
                          {"params",
                           {{"text",
                             "a\xFF"
                             "b"},
                            {"n", -1}}}};
    // The single byte FF becomes U+FFFD, three bytes in UTF-8, so the text grows from 3 bytes to
    // 5. ParsedBody's check of the header therefore also shows that the length is counted after
    // the replacement.
    EXPECT_EQ(ParsedBody(framing::Framed(lsp::JsonText(message))), json({{"jsonrpc", "2.0"},
                                                                         {"method", "m"},
                                                                         {"params",
                                                                          {{"text",
                                                                            "a\xEF\xBF\xBD"
                                                                            "b"},
                                                                           {"n", -1}}}}));
}

TEST(MessageWriter, PiecesAddedFromAnotherTextKeepTheirOrder) {
    const auto packed = std::make_shared<const std::string>(testing_lsp::Pack({1, 2}));
    lsp::JsonText inner;
    inner.Object().Key("data").Array().Numbers(packed, 0, packed->size()).End().End();
    lsp::JsonText outer;
    // The inner text brings a packed piece with literal text on both sides; its closing brackets
    // must come before the comma and "id". It is moved from here and not used again.
    outer.Object().Member("result", std::move(inner)).Member("id", 3).End();
    EXPECT_EQ(ParsedBody(framing::Framed(outer)),
              json({{"result", {{"data", {1, 2}}}}, {"id", 3}}));
}

// The writer puts the commas between members and elements as they come,
// whatever is empty or nested, and keeps the order written: the exact text.
TEST(MessageWriter, WritesCommasBetweenMembersAndElementsAsTheyCome) {
    const auto packed = std::make_shared<const std::string>(testing_lsp::Pack({1, 300}));
    // Each case chains its calls on a new temporary, and std::move hands the result to the case's
    // text before that temporary ends with the full expression.
    const auto none = [] { return lsp::JsonText(); };
    // An empty range of numbers must not count as an element: a comma written for it would turn
    // [0,1,300,2] into [0,,1,300,2].
    const struct {
        const char *name;
        lsp::JsonText text;
        const char *expected;
    } cases[] = {
        {"an empty object", std::move(none().Object().End()), "{}"},
        {"an empty array", std::move(none().Array().End()), "[]"},
        {"members in the order written",
         std::move(none().Object().Member("z", 1).Member("a", "b").Member("m", nullptr).End()),
         "{\"z\":1,\"a\":\"b\",\"m\":null}"},
        {"nested and empty",
         std::move(none()
                       .Array()
                       .Object()
                       .End()
                       .Array()
                       .End()
                       .Object()
                       .Key("k")
                       .Array()
                       .Value(1)
                       .Array()
                       .End()
                       .End()
                       .End()
                       .End()),
         "[{},[],{\"k\":[1,[]]}]"},
        {"numbers among values, none written for an empty range",
         std::move(none()
                       .Array()
                       .Value(0)
                       .Numbers(packed, 0, 0)
                       .Numbers(packed, 0, packed->size())
                       .Value(2)
                       .End()),
         "[0,1,300,2]"},
        {"a text written apart as a member's value",
         std::move(none()
                       .Object()
                       .Member("a", 1)
                       .Member("b", std::move(none().Array().Value("x").End()))
                       .End()),
         "{\"a\":1,\"b\":[\"x\"]}"},
    };
    for (const auto &c : cases) {
        const std::string framed = framing::Framed(c.text);
        // The body is compared as text and not parsed, so the order of members and the absence of
        // blanks count too.
        EXPECT_EQ(framed.substr(framed.find("\r\n\r\n") + 4), c.expected) << c.name;
    }
}

TEST(MessageWriter, BytesGoOutInFullChunksButTheLast) {
    const struct {
        const char *name;
        std::size_t numbers;
    } cases[] = {{"a small message", 3}, {"a few chunks", 30000}, {"many chunks", 400000}};
    for (const auto &c : cases) {
        const auto packed =
            std::make_shared<const std::string>(testing_lsp::Pack(Random(c.numbers, 2)));
        lsp::JsonText text;
        text.Array().Numbers(packed, 0, packed->size()).End();
        std::vector<std::size_t> writes;
        std::string written;
        // The callback keeps each chunk's length as well as its bytes, so that the cuts and the
        // joined message can be checked apart.
        lsp::WriteMessage(text, [&](const char *bytes, std::size_t length) {
            writes.push_back(length);
            written.append(bytes, length);
        });
        // The expected header is built from text.Size(), so the total below holds only if Size()
        // is the exact length of the body written.
        const std::size_t header =
            ("Content-Length: " + std::to_string(text.Size()) + "\r\n\r\n").size();
        ASSERT_EQ(written.size(), header + text.Size()) << c.name;
        // Division rounded up: with chunks of k bytes, 2k bytes take (3k - 1) / k = 2 writes and
        // 2k + 1 bytes take 3k / k = 3. The header is part of the total, so it shares the first
        // chunk with the body.
        EXPECT_EQ(writes.size(), (written.size() + lsp::kChunkSize - 1) / lsp::kChunkSize)
            << c.name;
        // Written as i + 1 < size() because size() - 1 would wrap round if nothing had been
        // written. The last chunk needs no check of its own: the count and the total leave it
        // between 1 and kChunkSize bytes.
        for (std::size_t i = 0; i + 1 < writes.size(); ++i)
            EXPECT_EQ(writes[i], lsp::kChunkSize) << c.name;
        // Here c.numbers is only a count, so the expected values are read back from the packed
        // string. A number damaged where two chunks meet would show in this comparison.
        EXPECT_EQ(ParsedBody(written), json(testing_lsp::Unpack(*packed))) << c.name;
    }
}

}  // namespace
