// SPDX-License-Identifier: MIT
// Fuzz target: the tokenizer road.  Random bytes, a random forced start
// condition, reads of random size, and the text given in one or in two
// SetLexString calls, in chunks and in place; and the batch loop (the
// compiled form of the automaton) in batches of random size, with and
// without keyword sets.  Checked: tokens are never empty, codes are token
// codes, yytext is NUL-terminated at its end, TOKEN_END repeats, and the
// tokens equal the reference scanner's for the bytes the scanner was given.
#include <climits>
#include <cstring>

#include "formulalex.h"
#include "fuzz_support.h"
#include "scanner/scanner.h"

using formulalex::CMyLexer;
using fuzz::Token;

namespace {

// Hands out at most `chunk` bytes per read and records what it handed out,
// and whether a read came back empty, before and after a second text.
class RecordingLexer : public CMyLexer {
public:
    explicit RecordingLexer(int chunk) : chunk_(chunk) {}
    int ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) override {
        const int n = CMyLexer::ReadInput(dest, count_out, max < chunk_ ? max : chunk_);
        FUZZ_CHECK(n >= 0 && n <= max && n == *count_out, "read %d of at most %d", n, max);
        handed[switched].append(dest, static_cast<std::size_t>(n));
        if (n == 0) empty_read[switched] = true;
        ++reads;
        return n;
    }
    void Switch(const std::string &text) {
        SetLexString(text.c_str());
        switched = 1;
    }

    std::string handed[2];  // bytes handed out before / after the second text
    bool empty_read[2] = {false, false};
    int switched = 0;
    long reads = 0;

private:
    int chunk_;
};

// Pulls one token and checks what must hold of every token.
bool Pull(CMyLexer &lexer, std::vector<Token> &out) {
    const int code = lexer.YYLex();
    FUZZ_CHECK(code >= TOKEN_END && code < FORMULALEX_TOKEN_COUNT, "code %d", code);
    if (code == TOKEN_END) {
        FUZZ_CHECK(lexer.yytext != nullptr && lexer.yytext[0] == '\0' && lexer.yyleng == 1,
                   "after TOKEN_END yytext is empty and yyleng is 1 (yyleng %d)", lexer.yyleng);
        return false;
    }
    FUZZ_CHECK(lexer.yyleng > 0, "empty token, code %d", code);
    FUZZ_CHECK(std::strlen(lexer.yytext) == static_cast<std::size_t>(lexer.yyleng),
               "yytext not NUL-terminated at its end");
    out.push_back({code, std::string(lexer.yytext, static_cast<std::size_t>(lexer.yyleng))});
    return true;
}

void ExpectEndAgain(CMyLexer &lexer) {
    std::vector<Token> none;
    for (int i = 0; i < 3; ++i) FUZZ_CHECK(!Pull(lexer, none), "a token after TOKEN_END");
}

void Begin(CMyLexer &lexer, int start) {
    if (start == 2) lexer.BeginComment();
    if (start == 1) lexer.BeginString();
}

void CheckSame(const std::vector<Token> &got, const std::string &text, int start) {
    const std::vector<Token> want = fuzz::Reference(text, start, nullptr);
    FUZZ_CHECK(got == want, "start %d, %s", start, fuzz::FirstDifference(got, want).c_str());
}

// The exported entry points, one text, from INITIAL (the only condition
// this road offers).
void ThroughExports(const std::string &text) {
    void *handle = LexInit();
    FUZZ_CHECK(handle != nullptr, "LexInit");
    SetLexString(handle, text.c_str());
    FUZZ_CHECK(YYText(handle) == nullptr && YYLeng(handle) == 0, "before the first YYLex");
    std::vector<Token> got;
    for (int code; (code = YYLex(handle)) != TOKEN_END;) {
        FUZZ_CHECK(code > TOKEN_END && code < FORMULALEX_TOKEN_COUNT && YYLeng(handle) > 0,
                   "code %d length %d", code, YYLeng(handle));
        got.push_back(
            {code, std::string(YYText(handle), static_cast<std::size_t>(YYLeng(handle)))});
    }
    FUZZ_CHECK(YYLex(handle) == TOKEN_END && YYLeng(handle) == 1, "TOKEN_END repeats");
    LexUninit(handle);
    // A handle's text is a whole text: a byte-order mark at its start is one
    // TOKEN_SPACE token, and the rest is scanned as it would be alone.
    const std::string whole = fuzz::UpToNul(text);
    const std::string mark = "\xEF\xBB\xBF";
    if (whole.compare(0, mark.size(), mark) == 0) {
        FUZZ_CHECK(!got.empty() && got[0] == (Token{TOKEN_SPACE, mark}),
                   "the byte-order mark is one TOKEN_SPACE token");
        got.erase(got.begin());
        CheckSame(got, whole.substr(mark.size()), 0);
        return;
    }
    CheckSame(got, whole, 0);
}

// The batch loop over a text held in place, `capacity` tokens a call, with
// keyword sets when `keywords` is set: the same tokens as the reference.
void InBatches(const std::string &text, int start, std::size_t capacity, bool keywords) {
    static const char *const kLists[] = {"MA CLOSE C", "COLORRED DRAWTEXT", nullptr};
    static const peers::Keywords kReferenceSets = [] {
        peers::Keywords k;
        k.Load(kLists[0], kLists[1]);
        return k;
    }();
    const std::string bytes = fuzz::UpToNul(text);
    std::string held = bytes + '\0';  // a NUL at the end, and a byte past it readable
    formulalex::InPlaceScanner batch;
    if (keywords) batch.SetKeywords(kLists);
    batch.ScanBytes(&held[0], &held[0] + bytes.size());
    Begin(batch, start);
    const char *const origin = held.data();
    std::vector<unsigned char> codes(capacity);
    std::vector<std::size_t> offsets(capacity), lengths(capacity);
    std::vector<Token> got;
    while (const std::size_t n =
               batch.ScanTokens(codes.data(), offsets.data(), lengths.data(), capacity, origin)) {
        FUZZ_CHECK(n <= capacity, "%zu tokens in a batch of %zu", n, capacity);
        for (std::size_t i = 0; i < n; ++i) {
            FUZZ_CHECK(lengths[i] > 0 && offsets[i] + lengths[i] <= bytes.size(),
                       "token %zu at %zu, %zu bytes", i, offsets[i], lengths[i]);
            got.push_back({codes[i], bytes.substr(offsets[i], lengths[i])});
        }
    }
    const std::vector<Token> want =
        fuzz::Reference(bytes, start, keywords ? &kReferenceSets : nullptr);
    FUZZ_CHECK(got == want, "batches of %zu, start %d, keywords %d: %s", capacity, start, keywords,
               fuzz::FirstDifference(got, want).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    const unsigned mode = in.Byte();
    const int start = static_cast<int>(mode % 3);
    const unsigned road = (mode / 3) % 3;  // 0 exports, 1 one text, 2 two texts
    const unsigned c = in.Byte();
    const int chunk = c < 200 ? 1 + static_cast<int>(c % 40) : INT_MAX;
    const unsigned split = in.Word();
    const unsigned switch_after = in.Byte();  // tokens pulled before the second text
    const unsigned stretch = in.Word();
    const bool stretched = (mode & 0x80) && in.Byte() < 64;
    std::string text = in.Rest();
    // Now and then (one input in eight: these are slow) one byte of the text
    // repeated past the size of the input buffer, so that long tokens make
    // it grow, also across reads and around a second text.
    if (stretched && !text.empty())
        text.insert(stretch % text.size(), 16000 + (stretch >> 4) % 2000,
                    text[stretch % text.size()]);

    if (road == 0) {
        ThroughExports(text);
        return 0;
    }

    RecordingLexer lexer(chunk);
    std::vector<Token> got;
    if (road == 1) {
        lexer.SetLexString(text.c_str());
        Begin(lexer, start);
        while (Pull(lexer, got)) {
        }
        ExpectEndAgain(lexer);
        FUZZ_CHECK(lexer.handed[0] == fuzz::UpToNul(text), "the reads hand out the text once");
        CheckSame(got, lexer.handed[0], start);
        InBatches(text, start, chunk == INT_MAX ? 1024 : static_cast<std::size_t>(chunk),
                  (mode & 0x40) != 0);
        return 0;
    }

    // Two texts: the first up to `split`, the second after it.  The second
    // SetLexString goes behind the part of the first not yet scanned: the
    // reads hand out all of the first text and then the whole second one,
    // unless a read had already come back empty, after which nothing more is
    // read; before the first YYLex it replaces the first text.  A scanner
    // that scans in place, given the same texts at the same
    // point, gives the same tokens.
    const std::size_t cut = text.empty() ? 0 : split % (text.size() + 1);
    const std::string first = text.substr(0, cut), second = text.substr(cut);
    formulalex::InPlaceScanner in_place;
    std::vector<Token> got_in_place;
    lexer.SetLexString(first.c_str());
    in_place.SetLexString(first.c_str());
    Begin(lexer, start);
    Begin(in_place, start);
    bool more = true, more_in_place = true;
    for (unsigned i = 0; i < switch_after && more; ++i) {
        more = Pull(lexer, got);
        more_in_place = Pull(in_place, got_in_place);
    }
    const char *current = in_place.yytext;
    const std::string current_text = current != nullptr ? std::string(current) : "";
    lexer.Switch(second);
    in_place.SetLexString(second.c_str());
    FUZZ_CHECK(
        in_place.yytext == current && (current == nullptr || std::string(current) == current_text),
        "the current token stays where it is, as it is, until the next YYLex");
    while (more && Pull(lexer, got)) {
    }
    while (more_in_place && Pull(in_place, got_in_place)) {
    }
    ExpectEndAgain(lexer);
    ExpectEndAgain(in_place);

    const std::string a = fuzz::UpToNul(first), b = fuzz::UpToNul(second);
    // (Before the first YYLex the second text replaces the first.)
    const std::string handed = switch_after == 0 ? b : lexer.empty_read[0] ? a : a + b;
    FUZZ_CHECK(lexer.handed[0] + lexer.handed[1] == handed,
               "the reads hand out the first text and then the second (%zu and %zu of %zu and "
               "%zu bytes), unless a read had come back empty before (%d)",
               lexer.handed[0].size(), lexer.handed[1].size(), a.size(), b.size(),
               lexer.empty_read[0]);
    CheckSame(got, lexer.handed[0] + lexer.handed[1], start);
    FUZZ_CHECK(got_in_place == got, "in place and in chunks alike: %s",
               fuzz::FirstDifference(got_in_place, got).c_str());
    return 0;
}
