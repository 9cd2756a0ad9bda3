// SPDX-License-Identifier: MIT
// The cross-face cases (tests/faces/cases.json) through the server, as a
// client meets them: the case's bytes decoded in its encoding and opened,
// the server set to that encoding.  Each diagnostic must be the C API's
// problem (faces::Reference), in the same order: its place (line, and the
// column turned into UTF-16 units of the client's line), kind as the code,
// severity and message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "face_cases.h"
#include "test_client.h"

namespace common = formulalex::common;

namespace faces {

// Printed by its name, not as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

}  // namespace faces

namespace {

using lsp::json;

common::Encoding EncodingOf(const std::string &name) {
    return name == "gbk" ? common::Encoding::kGbk : common::Encoding::kUtf8;
}

// The text a client holds for `bytes` read in `encoding`, by the library's
// reading; false when that text would not give the bytes back (a byte that
// begins no character of the encoding), which no client can hold.
bool Decode(const std::string &bytes, common::Encoding encoding, std::string &text) {
    std::string again;
    for (std::size_t at = 0, length; at < bytes.size(); at += length) {
        char32_t c;
        length = common::DecodeChar(bytes.data() + at, bytes.size() - at, encoding, c);
        common::AppendUtf8(text, c);
        if (!common::EncodeChar(c, encoding, again)) return false;
    }
    return again == bytes;
}

// The byte where line `line` (from 1) of `bytes` starts; a CR, a LF or a
// CR LF ends a line, as for the library and the protocol alike.
std::size_t LineStart(const std::string &bytes, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t n = 1; n < line && at < bytes.size(); ++at)
        if (bytes[at] == '\n' ||
            (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')))
            ++n;
    return at;
}

// UTF-16 units from `from` to the start of the character that holds byte
// `byte` (with `past`, to its end), read in `encoding`.
std::size_t Units(const std::string &bytes, std::size_t from, std::size_t byte,
                  common::Encoding encoding, bool past) {
    std::size_t units = 0;
    for (std::size_t at = from, length; at < bytes.size(); at += length) {
        char32_t c;
        length = common::DecodeChar(bytes.data() + at, bytes.size() - at, encoding, c);
        if (at + length > byte && !past) break;
        units += c > 0xFFFF ? 2 : 1;
        if (at + length > byte) break;
    }
    return units;
}

// How the server reads a case: the encoding its setting names, the one a
// guess arrives at for a guess (the client decodes the file as it is
// stored, and tells the server so).
common::Encoding EncodingRead(const faces::Case &c) {
    if (c.encoding != "guess") return EncodingOf(c.encoding);
    return formulalex_guess_encoding(c.bytes.data(), c.bytes.size(), nullptr) == FORMULALEX_GBK
               ? common::Encoding::kGbk
               : common::Encoding::kUtf8;
}

// The cases a client can hold: a document starts in INITIAL, and its text
// must give its bytes back in the encoding read.
std::vector<faces::Case> ServerCases() {
    std::vector<faces::Case> held;
    for (const faces::Case &c : faces::ReadCases(FORMULALEX_FACE_CASES)) {
        std::string text;
        if (c.condition == FORMULALEX_INITIAL && Decode(c.bytes, EncodingRead(c), text))
            held.push_back(c);
    }
    return held;
}

TEST(FaceCasesHeld, MostCasesReachTheServer) {
    const std::vector<faces::Case> held = ServerCases();
    EXPECT_GE(held.size(), 12u);
    EXPECT_TRUE(std::any_of(held.begin(), held.end(),
                            [](const faces::Case &c) { return c.encoding == "guess"; }));
}

class FaceCases : public testing::TestWithParam<faces::Case> {};

TEST_P(FaceCases, DiagnosticsAreTheLibrarysProblems) {
    const faces::Case &c = GetParam();
    const common::Encoding encoding = EncodingRead(c);
    std::string text;
    ASSERT_TRUE(Decode(c.bytes, encoding, text));
    const std::string setting = encoding == common::Encoding::kGbk ? "gbk" : "utf-8";

    std::string failure;
    std::vector<nlohmann::ordered_json> expected = faces::Reference(c, failure);
    ASSERT_EQ(failure, "");
    // The note on a guess is the bytes' alone: the server never guesses.
    expected.erase(
        std::remove_if(expected.begin(), expected.end(),
                       [](const nlohmann::ordered_json &p) { return p["kind"] == "not-utf8"; }),
        expected.end());
    // The encoding as a client sets it, in the initialization options.
    testing_lsp::Client client(lsp::DocumentSettings(), json::object(),
                               {{"formulalex", {{"encoding", setting}}}});
    client.Notify("initialized", json::object());
    const std::string uri = "file:///" + c.name + ".fml";
    client.Open(uri, text);
    const std::vector<json> published = client.Notifications("textDocument/publishDiagnostics");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["uri"], uri);
    const json &got = published[0]["diagnostics"];
    // Pulled, the same.
    EXPECT_EQ(
        client.Request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}})["items"],
        got);

    ASSERT_EQ(got.size(), expected.size()) << got;
    // The library's columns of the first line count from after a byte-order
    // mark; the client's text holds the mark, so its positions count it.
    const bool marked = c.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("problem " + std::to_string(i));
        const nlohmann::ordered_json &want = expected[i];
        const auto line = want["line"].get<std::size_t>();
        const std::size_t start = LineStart(c.bytes, line);
        const std::size_t first =
            start + (line == 1 && marked ? 3 : 0) + want["byte_column"].get<std::size_t>() - 1;
        // A problem that names no text is marked on the byte where it opened.
        const std::size_t last =
            first + std::max<std::size_t>(want["length"].get<std::size_t>(), 1) - 1;
        EXPECT_EQ(got[i]["range"]["start"],
                  (json{{"line", line - 1},
                        {"character", Units(c.bytes, start, first, encoding, false)}}));
        EXPECT_EQ(
            got[i]["range"]["end"],
            (json{{"line", line - 1}, {"character", Units(c.bytes, start, last, encoding, true)}}));
        EXPECT_EQ(got[i].value("code", json()), want["kind"].get<std::string>());
        EXPECT_EQ(got[i]["severity"], want["severity"] == "note" ? 3 : 1);
        EXPECT_EQ(got[i]["message"], want["message"].get<std::string>());
        EXPECT_EQ(got[i]["source"], "formulalex");
    }
}

std::string CaseName(const testing::TestParamInfo<faces::Case> &info) {
    std::string name = info.param.name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Lsp, FaceCases, testing::ValuesIn(ServerCases()), CaseName);

}  // namespace
