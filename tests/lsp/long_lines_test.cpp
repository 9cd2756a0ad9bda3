// SPDX-License-Identifier: MIT
// Long lines: the work of semantic tokens, in full and for a range at the
// end of a line, counted in the characters the positions walk over, grows
// with the line and not with its square; the marks of the line index that
// a position far along a line is found from, kept through edits; the GBK
// bytes of a long line found from their points too; and a long request
// that sees a cancel or a closed input as it works, not only at its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "lsp/connection.h"
#include "lsp/semantic_tokens.h"
#include "packed_numbers.h"
#include "support/framed.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using lsp::PositionEncoding;

// Tokens with their place made absolute: line, character, length, type,
// modifiers.
using Token = std::vector<std::uint32_t>;
std::vector<Token> Absolute(const std::vector<std::uint32_t> &numbers) {
    std::vector<Token> tokens;
    std::uint32_t line = 0, character = 0;
    for (std::size_t i = 0; i + 5 <= numbers.size(); i += 5) {
        character = numbers[i] == 0 ? character + numbers[i + 1] : numbers[i + 1];
        line += numbers[i];
        tokens.push_back({line, character, numbers[i + 2], numbers[i + 3], numbers[i + 4]});
    }
    return tokens;
}

std::string Repeated(const std::string &unit, std::size_t size) {
    std::string text;
    while (text.size() < size) text += unit;
    return text;
}

lsp::DocumentSettings Stored(common::Encoding encoding) {
    lsp::DocumentSettings settings;
    settings.encoding = encoding;
    return settings;
}

// One line of one-byte tokens (a closing brace is an invalid token, the
// other marks operators or invalid tokens), names, a token of many
// characters, and characters of two, three and four bytes.
const char *const kUnits[] = {
    "}", ";", "@", "+", "A ", "{x}", "\xE7\x9F\xAD", "\xF0\x9F\x98\x80", "5DAYS,"};

TEST(LongLines, SemanticTokensWalkALineOnceWhateverItsLength) {
    for (const char *unit : kUnits) {
        for (const common::Encoding stored : {common::Encoding::kUtf8, common::Encoding::kGbk}) {
            for (const std::size_t size :
                 {std::size_t(4) << 10, std::size_t(32) << 10, std::size_t(128) << 10}) {
                const lsp::Document document(Repeated(unit, size), Stored(stored));
                const std::size_t end = document.Text().size();
                for (const PositionEncoding encoding :
                     {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
                    for (const bool multiline : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "unit " << testing::PrintToString(std::string(unit))
                                     << ", GBK " << (stored == common::Encoding::kGbk) << ", size "
                                     << size << ", UTF-8 positions "
                                     << (encoding == PositionEncoding::kUtf8) << ", multiline "
                                     << multiline);
                        std::size_t walked = 0;
                        const std::string full = lsp::SemanticData(document, encoding, multiline, 0,
                                                                   end, nullptr, &walked);
                        EXPECT_LE(walked, 2 * end);
                        // The last 2,000 bytes: what comes before them on the
                        // line costs no more than a mark's spacing.
                        const std::size_t from = end - 2000;
                        std::size_t range_walked = 0;
                        const std::string range = lsp::SemanticData(
                            document, encoding, multiline, from, end, nullptr, &range_walked);
                        EXPECT_LE(range_walked, 2 * (2000 + lsp::LineIndex::kMarkSpacing));
                        // The range holds the tokens of the line that end after
                        // its start, placed as in the whole.
                        const std::size_t from_character =
                            lsp::PositionOf(document.Text(), document.Lines(), from, encoding)
                                .character;
                        std::vector<Token> tail;
                        for (const Token &t : Absolute(testing_lsp::Unpack(full)))
                            if (t[1] + t[2] > from_character) tail.push_back(t);
                        EXPECT_EQ(Absolute(testing_lsp::Unpack(range)), tail);
                        EXPECT_FALSE(tail.empty());
                    }
                }
            }
        }
    }
}

// UTF-16 units of text[from, to) counted here apart from the server's own
// walk: every byte but a continuation byte begins a character, and a
// four-byte one takes two units.
std::size_t Utf16Units(const std::string &text, std::size_t from, std::size_t to) {
    std::size_t units = 0;
    for (std::size_t i = from; i < to; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Texts of long lines of characters of every length, lines ending in LF,
// CRLF and a lone CR, edited here and there: the index kept through the
// edits holds the marks of one built anew; along every long line the start,
// the marks and the end are no further apart than a mark's spacing and a
// character; and positions far along a line are what a count from the
// line's start gives.
TEST(LongLines, MarksOfTheLineIndexFollowEditsAndPlacePositions) {
    std::mt19937 random(11);
    const char *const pieces[] = {"a",  "\xC3\xA9", "\xE7\x9F\xAD", "\xF0\x9F\x98\x80",
                                  "\r", "\n",       "\r\n"};
    const auto text_of = [&](std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t pick = random() % 40;
            s += pick < 4 ? pieces[pick] : pick < 7 ? pieces[pick - 3] : "b";
            if (random() % 1500 == 0) s += pieces[4 + random() % 3];
        }
        return s;
    };
    std::size_t marks = 0;
    for (int round = 0; round < 20; ++round) {
        std::string text = text_of(2000 + random() % 6000);
        lsp::LineIndex kept;
        kept.Build(text);
        for (int edit = 0; edit < 20; ++edit) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", edit " << edit);
            std::size_t from = random() % (text.size() + 1);
            const std::size_t to = std::min(text.size(), from + random() % 1500);
            // Between characters, as the server's edits are.
            while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
            std::size_t end = to;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
            const std::string added = text_of(random() % 3 == 0 ? 1500 : random() % 4);
            text.replace(from, end - from, added);
            kept.Update(text, from, end - from, added.size());
            lsp::LineIndex fresh;
            fresh.Build(text);
            ASSERT_EQ(kept.Marks(), fresh.Marks());
            marks += fresh.Marks().size();
            for (std::size_t line = 0; line < kept.Count(); ++line) {
                const std::size_t start = kept.Start(line), stop = kept.ContentEnd(text, line);
                std::size_t before = start;
                for (std::size_t at = start + 1; at <= stop; ++at) {
                    const lsp::LineIndex::Mark mark = kept.MarkBefore(line, at);
                    ASSERT_LE(mark.offset, at);
                    ASSERT_GE(mark.offset, before);
                    ASSERT_LE(at - mark.offset, lsp::LineIndex::kMarkSpacing + 3) << at;
                    before = mark.offset;
                }
            }
            for (int sample = 0; sample < 50; ++sample) {
                std::size_t at = random() % (text.size() + 1);
                while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                    ++at;
                const std::size_t line = kept.LineOf(at);
                const lsp::Position p = lsp::PositionOf(text, kept, at, PositionEncoding::kUtf16);
                ASSERT_EQ(p.line, line);
                ASSERT_EQ(p.character, Utf16Units(text, kept.Start(line), at)) << at;
                ASSERT_EQ(lsp::PositionOf(text, kept, at, PositionEncoding::kUtf8).character,
                          at - kept.Start(line));
                if (at <= kept.ContentEnd(text, line)) {
                    ASSERT_EQ(lsp::OffsetOf(text, kept, p, PositionEncoding::kUtf16), at);
                    ASSERT_EQ(lsp::OffsetOf(text, kept, {line, at - kept.Start(line)},
                                            PositionEncoding::kUtf8),
                              at);
                }
            }
        }
    }
    EXPECT_GT(marks, 1000u);  // long lines were made
}

// A GBK document of one long line: each character's bytes, found from the
// point before it, are those a count from the start gives (two bytes for a
// Chinese character, one for ASCII and for an emoji GBK cannot hold).
TEST(LongLines, GbkBytesOfALongLineAreCountedFromThePointBeforeThem) {
    std::mt19937 random(5);
    const char *const pieces[] = {"a", "\xE7\x9F\xAD", "\xF0\x9F\x98\x80"};
    const std::size_t byte_sizes[] = {1, 2, 1};
    std::string text;
    std::vector<std::size_t> text_at, byte_at;
    for (std::size_t bytes = 0; text.size() < 20000;) {
        const std::size_t pick = random() % 3;
        text_at.push_back(text.size()), byte_at.push_back(bytes);
        text += pieces[pick], bytes += byte_sizes[pick];
    }
    lsp::Document document(text, Stored(common::Encoding::kGbk));
    for (int edit = 0; edit < 2; ++edit) {
        for (std::size_t i = 0; i < text_at.size(); i += 7) {
            ASSERT_EQ(document.ByteOffset(text_at[i]), byte_at[i]) << i;
            ASSERT_EQ(document.TextOffset(byte_at[i]), text_at[i]) << i;
        }
        // Again after an edit at the start moved everything after it.
        document.Replace(0, 0, "\xE7\x9F\xAD");
        for (std::size_t i = 0; i < text_at.size(); ++i) text_at[i] += 3, byte_at[i] += 2;
    }
}

// A server behind a connection whose input is played from a script, as a
// client on the other end of a pipe would send it: a read hands out what
// the script has let through, and `waiting` is the server's look at its
// input.  Once the document is open, each look at the input while the
// request is handled is counted, and at the second one the script lets
// the rest through (a cancel, a closed input, shutdown and exit).
class ScriptedClient {
public:
    ScriptedClient(const std::string &opening, std::vector<std::string> later)
        : server_([this](const lsp::JsonText &m) { Receive(framing::Framed(m)); },
                  lsp::DocumentSettings()),
          connection_(
              server_, [this](char *bytes, std::size_t most) { return Read(bytes, most); },
              [this] { return Waiting(); }),
          ready_(opening),
          later_(later.begin(), later.end()) {}

    int Run() { return connection_.Run(); }
    // The answer to the request of id 2, null when none came.
    const json &Answer() const { return answer_; }
    std::size_t LooksDuringRequest() const { return looks_; }
    std::size_t LooksWhenAnswered() const { return looks_answered_; }
    std::size_t ReadsAfterTheEnd() const { return reads_after_end_; }

private:
    bool InRequest() const { return in_request_ && !answered_; }
    bool Waiting() {
        if (InRequest() && ready_.empty() && ++looks_ == 2) Release();
        // A closed input is waiting too: a read would not wait for it.
        return !ready_.empty() || (ended_ && !end_read_);
    }
    std::size_t Read(char *bytes, std::size_t most) {
        // Between requests the client sends the next piece.
        if (ready_.empty() && !InRequest()) Release();
        if (ready_.empty()) {
            if (end_read_) ++reads_after_end_;
            end_read_ = true;
            return 0;
        }
        const std::size_t n = std::min(most, ready_.size());
        ready_.copy(bytes, n);
        ready_.erase(0, n);
        return n;
    }
    // The next piece of the script; with its last, the input ends.
    void Release() {
        if (!later_.empty()) {
            ready_ += later_.front();
            later_.pop_front();
        }
        if (later_.empty()) ended_ = true;
    }
    void Receive(const std::string &framed) {
        const json message = json::parse(framed.substr(framed.find("\r\n\r\n") + 4));
        if (message.value("method", "") == "textDocument/publishDiagnostics") in_request_ = true;
        if (message.value("id", json()) == 2) {
            answer_ = message;
            answered_ = true;
            looks_answered_ = looks_;
        }
    }

    lsp::Server server_;
    lsp::Connection connection_;
    std::string ready_;
    std::deque<std::string> later_;
    bool ended_ = false, end_read_ = false, in_request_ = false, answered_ = false;
    std::size_t looks_ = 0, looks_answered_ = 0, reads_after_end_ = 0;
    json answer_;
};

std::string Frame(const json &message) {
    const std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kUri = "file:///long.fml";

// Initialize, a document of 1 MB on one line, and a request for its tokens
// (or of another method).
std::string Opening(const std::string &method) {
    json params = {{"textDocument", {{"uri", kUri}}},
                   {"position", {{"line", 0}, {"character", 3}}}};
    if (method == "textDocument/semanticTokens/range")
        params["range"] = {{"start", {{"line", 0}, {"character", 0}}},
                           {"end", {{"line", 1}, {"character", 0}}}};
    return Frame({{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", "initialize"},
                  {"params", {{"capabilities", json::object()}}}}) +
           Frame({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didOpen"},
                  {"params",
                   {{"textDocument",
                     {{"uri", kUri},
                      {"version", 1},
                      {"text", Repeated("ABCDEFGHIJ ", 1 << 20)}}}}}}) +
           Frame({{"jsonrpc", "2.0"}, {"id", 2}, {"method", method}, {"params", params}});
}

const std::string kShutdownAndExit =
    Frame({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}}) +
    Frame({{"jsonrpc", "2.0"}, {"method", "exit"}});

const char *const kTokenRequests[] = {"textDocument/semanticTokens/full",
                                      "textDocument/semanticTokens/range",
                                      "textDocument/semanticTokens/full/delta"};

// A cancel read while the tokens of 1 MB are being made (at the request's
// second look at its input: it looks every 64 KiB of the document) stops
// the work there: the request is answered RequestCancelled after no
// further look.
TEST(LongRequests, SeeACancelAsTheyWork) {
    for (const char *method : kTokenRequests) {
        SCOPED_TRACE(method);
        ScriptedClient client(
            Opening(method),
            {Frame({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 2}}}}),
             kShutdownAndExit});
        EXPECT_EQ(client.Run(), 0);
        ASSERT_TRUE(client.Answer().contains("error")) << client.Answer().dump().substr(0, 200);
        EXPECT_EQ(client.Answer()["error"].value("code", 0), lsp::kRequestCancelled);
        // The look that read the cancel, and the one that found nothing more.
        EXPECT_EQ(client.LooksWhenAnswered(), 3u);
    }
}

// A request that is quick to answer (about the word at the cursor) is
// answered without a look at the input: only a long one reads ahead for a
// cancel.
TEST(LongRequests, OnlyTheyLookAtTheInputBeforeAnswering) {
    for (const char *method :
         {"textDocument/hover", "textDocument/completion", "textDocument/prepareRename"}) {
        SCOPED_TRACE(method);
        ScriptedClient client(Opening(method), {kShutdownAndExit});
        EXPECT_EQ(client.Run(), 0);
        EXPECT_FALSE(client.Answer().is_null());
        EXPECT_EQ(client.LooksWhenAnswered(), 0u);
    }
    ScriptedClient tokens(Opening("textDocument/semanticTokens/full"), {kShutdownAndExit});
    EXPECT_EQ(tokens.Run(), 0);
    EXPECT_GT(tokens.LooksWhenAnswered(), 2u);
}

// The input closed while the tokens are being made, with no exit sent:
// the client has gone, so the request stops unanswered there and the
// server ends, with status 1, reading nothing more.
TEST(LongRequests, EndTheServerWhenTheInputCloses) {
    for (const char *method : kTokenRequests) {
        SCOPED_TRACE(method);
        ScriptedClient client(Opening(method), {});
        EXPECT_EQ(client.Run(), 1);
        EXPECT_TRUE(client.Answer().is_null()) << client.Answer().dump().substr(0, 200);
        EXPECT_EQ(client.LooksDuringRequest(), 2u);
        EXPECT_EQ(client.ReadsAfterTheEnd(), 0u);
    }
}

// A client that sent shutdown and exit before closing its end (as a script
// piping messages in does) still gets its answer in full, and the server
// ends after the exit with status 0.
TEST(LongRequests, AnswerInFullWhenTheExitWasSentBeforeTheInputClosed) {
    ScriptedClient client(Opening("textDocument/semanticTokens/full"), {kShutdownAndExit});
    EXPECT_EQ(client.Run(), 0);
    ASSERT_TRUE(client.Answer().contains("result")) << client.Answer().dump().substr(0, 200);
    const json data = client.Answer()["result"].value("data", json());
    // Ten letters and a blank, one token of five numbers.
    EXPECT_EQ(data.size(), 5 * (((1u << 20) + 10) / 11));
}

}  // namespace
