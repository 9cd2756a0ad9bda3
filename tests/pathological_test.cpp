// SPDX-License-Identifier: MIT
// Pathological inputs: a 64 MB brace comment, 16 MB of high bytes, 8 MB of
// one-byte tokens, a 1 MB keyword list.  Each must complete with the right
// tokens, and the memory the scan takes must stay bounded.
//
// The bound: the library keeps a copy of the text (n bytes) and scans it
// where it lies, so scanning may raise the peak resident memory by n and a
// small constant, however long the longest token.  The growth is measured
// in a child process (the peak resident size after the text is built, and
// after the scan) and checked against n + 8 MiB; 8 MiB
// covers the allocator's and the runtime's own needs with room to spare.
// Under sanitizers the resident size means little (shadow memory), so only
// the results are checked there.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "formulalex.h"
#include "scanner/scanner.h"
#include "support/peers/peer.h"
#include "support/stand_in_editor.h"

namespace {

constexpr long kMiB = 1 << 20;

// The process's peak resident size (VmHWM), and resetting it to the
// current size, so that a forked child measures its own work alone.
long PeakResidentBytes() {
    FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb < 0 ? -1 : kb * 1024;
}

bool ResetPeakResident() {
    FILE *clear = std::fopen("/proc/self/clear_refs", "w");
    if (clear == nullptr) return false;
    const bool ok = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && ok;
}

// What a scan gave: the number of tokens, a hash of their (code, length)
// sequence, the longest token, and the first fault found on the way.
struct Digest {
    long tokens = 0;
    unsigned long long hash = 1469598103934665603ull;
    long longest = 0;
    char fault[160] = "";

    void Add(int code, long length) {
        ++tokens;
        if (length > longest) longest = length;
        for (unsigned long long v :
             {static_cast<unsigned long long>(code), static_cast<unsigned long long>(length)})
            hash = (hash ^ v) * 1099511628211ull;
    }
};

// Pulls every token through the exported entry points and checks on the
// way that they are non-empty and lie end to end over the text.
Digest ScanThroughExports(const std::string &text) {
    Digest d;
    void *handle = LexInit();
    SetLexString(handle, text.c_str());
    std::size_t offset = 0;
    for (int code; (code = YYLex(handle)) != TOKEN_END;) {
        const int length = YYLeng(handle);
        if (d.fault[0] == '\0' &&
            (length <= 0 || offset + static_cast<std::size_t>(length) > text.size() ||
             std::memcmp(YYText(handle), text.data() + offset, static_cast<std::size_t>(length)) !=
                 0))
            std::snprintf(d.fault, sizeof d.fault,
                          "token %ld at %zu (length %d) is not the text there", d.tokens, offset,
                          length);
        offset += static_cast<std::size_t>(length > 0 ? length : 0);
        d.Add(code, length);
    }
    LexUninit(handle);
    if (d.fault[0] == '\0' && offset != text.size())
        std::snprintf(d.fault, sizeof d.fault, "tokens cover %zu of %zu bytes", offset,
                      text.size());
    return d;
}

Digest ScanThroughFlex(const std::string &text) {
    Digest d;
    std::unique_ptr<peers::Peer> flex = peers::MakeFlexCem();
    flex->Reset(text, 0, nullptr);
    for (int code; (code = flex->Next()) != TOKEN_END;) d.Add(code, flex->Length());
    return d;
}

struct Outcome {
    bool finished = false;  // the child ran to its end
    bool measured = false;  // the peak could be reset and read
    long growth = 0;        // peak resident bytes added by the scan
    Digest digest;
};

// Builds the text and scans it in a child process, so that the peak
// resident size belongs to this scan alone.
Outcome ScanInChild(const std::function<std::string()> &make_text,
                    const std::function<Digest(const std::string &)> &scan) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome out;
        const std::string text = make_text();
        // Free heap pages left resident by earlier work of the parent would
        // hide the scan's own growth: give them back first.
        malloc_trim(0);
        out.measured = ResetPeakResident();
        const long before = PeakResidentBytes();
        out.digest = scan(text);
        const long after = PeakResidentBytes();
        out.measured = out.measured && before > 0 && after > 0;
        out.growth = after - before;
        out.finished = true;
        const ssize_t written = write(fds[1], &out, sizeof out);
        _exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 3);
    }
    close(fds[1]);
    Outcome out;
    const ssize_t got = read(fds[0], &out, sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    if (got != static_cast<ssize_t>(sizeof out)) out.finished = false;
    return out;
}

// The peak grew by no more than `allowed` bytes and the small constant.
void ExpectBounded(const Outcome &out, long allowed, const char *what) {
#if defined(FORMULALEX_SANITIZE) || defined(__SANITIZE_ADDRESS__)
    (void)out, (void)allowed;
#else
    ASSERT_TRUE(out.measured) << "no peak resident size from /proc";
    EXPECT_LE(out.growth, allowed + 8 * kMiB) << what;
#endif
    std::printf("%s: peak resident memory grew by %.1f MiB (allowed %.1f MiB + 8 MiB)\n", what,
                static_cast<double>(out.growth) / kMiB, static_cast<double>(allowed) / kMiB);
}

// A scan of n bytes: the copy of the text, which is scanned where it lies,
// whatever the length of its longest token.
void ExpectScanBounded(const Outcome &out, long n) {
    char what[96];
    std::snprintf(what, sizeof what, "text %ld bytes, longest token %ld", n, out.digest.longest);
    ExpectBounded(out, n, what);
}

// The full check for one text: the child's scan is correct, agrees with
// flex's scanner, and stays within the bound.
void CheckText(const std::function<std::string()> &make_text, long n) {
    const Outcome out = ScanInChild(make_text, ScanThroughExports);
    ASSERT_TRUE(out.finished);
    EXPECT_STREQ(out.digest.fault, "");
    const Digest flex = ScanThroughFlex(make_text());
    EXPECT_EQ(out.digest.tokens, flex.tokens);
    EXPECT_EQ(out.digest.hash, flex.hash) << "token codes or lengths differ from flex's scanner";
    ExpectScanBounded(out, n);
}

TEST(Pathological, A64MegabyteBraceComment) {
    const long n = 64 * kMiB;
    auto make = [] {
        // One comment: the brace, a body of many lines with quotes, slashes
        // and opening braces in it, and the closing brace.
        std::string text(static_cast<std::size_t>(n), 'c');
        text[0] = '{';
        for (std::size_t i = 1; i + 1 < text.size(); i += 61) text[i] = "\n'\"/{\xd6 "[i % 7];
        text[text.size() - 1] = '}';
        return text;
    };
    const Outcome out = ScanInChild(make, ScanThroughExports);
    ASSERT_TRUE(out.finished);
    EXPECT_STREQ(out.digest.fault, "");
    Digest want;
    want.Add(TOKEN_COMMENT, 1);
    want.Add(TOKEN_COMMENT, n - 2);
    want.Add(TOKEN_COMMENT_END, 1);
    EXPECT_EQ(out.digest.tokens, 3);
    EXPECT_EQ(out.digest.hash, want.hash) << "the brace, one body token, the closing brace";
    ExpectScanBounded(out, n);
}

TEST(Pathological, A64MegabyteCommentLeftOpen) {
    // The body runs to the end of the text: it comes out whole, then the end.
    const long n = 64 * kMiB;
    const Outcome out = ScanInChild(
        [] {
            std::string text(static_cast<std::size_t>(n), '{');
            return text;
        },
        ScanThroughExports);
    ASSERT_TRUE(out.finished);
    EXPECT_STREQ(out.digest.fault, "");
    Digest want;
    want.Add(TOKEN_COMMENT, 1);
    want.Add(TOKEN_COMMENT, n - 1);
    EXPECT_EQ(out.digest.hash, want.hash);
    ExpectScanBounded(out, n);
}

TEST(Pathological, SixteenMegabytesOfOneHighByteAreOneName) {
    const long n = 16 * kMiB;
    const Outcome out = ScanInChild([] { return std::string(static_cast<std::size_t>(n), '\xd6'); },
                                    ScanThroughExports);
    ASSERT_TRUE(out.finished);
    EXPECT_STREQ(out.digest.fault, "");
    Digest want;
    want.Add(TOKEN_NAME, n);  // an even run: one name in the two-byte reading
    EXPECT_EQ(out.digest.hash, want.hash);
    ExpectScanBounded(out, n);
}

TEST(Pathological, SixteenMegabytesOfRandomHighBytes) {
    const long n = 16 * kMiB;
    CheckText(
        [] {
            std::mt19937 rng(16);
            std::string text(static_cast<std::size_t>(n), '\0');
            for (char &c : text) c = static_cast<char>(0x80 + rng() % 0x80);
            return text;
        },
        n);
}

TEST(Pathological, EightMegabytesOfOneByteTokens) {
    const long n = 8 * kMiB;
    static const char kOneByte[] = "+-*;,()?@ \t\n%!<>:.~";  // no two of them join
    auto make = [] {
        std::mt19937 rng(8);
        std::string text(static_cast<std::size_t>(n), ' ');
        for (char &c : text) {
            c = kOneByte[rng() % (sizeof kOneByte - 1)];
        }
        // Break the pairs that would join into one token.
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char a = text[i - 1], b = text[i];
            if ((a == '<' && (b == '>')) ||
                ((a == '<' || a == '>' || a == ':' || a == '!') && b == '='))
                text[i] = '+';
        }
        return text;
    };
    const Outcome out = ScanInChild(make, ScanThroughExports);
    ASSERT_TRUE(out.finished);
    EXPECT_STREQ(out.digest.fault, "");
    EXPECT_EQ(out.digest.tokens, n) << "one token per byte";
    EXPECT_EQ(out.digest.longest, 1);
    EXPECT_EQ(out.digest.hash, ScanThroughFlex(make()).hash);
    ExpectScanBounded(out, n);
}

// A keyword list of about 1 MB: the words W0 to W..., in no order, over a
// document that names listed and unlisted words, in either case.
TEST(Pathological, AMegabyteKeywordList) {
    std::vector<std::string> words;
    std::string list;
    for (long i = 0; list.size() < static_cast<std::size_t>(kMiB); ++i) {
        std::string w = "W" + std::to_string((i * 7919) % 1000003);
        list += (list.empty() ? "" : " ") + w;
        words.push_back(std::move(w));
    }
    std::string doc;
    Digest want;                        // (code, length) per token
    std::vector<unsigned char> styles;  // per byte
    std::mt19937 rng(1);
    for (int i = 0; i < 20000; ++i) {
        const bool listed = rng() % 2;
        std::string w = listed ? words[rng() % words.size()] : "X" + std::to_string(rng() % 100000);
        if (rng() % 2) w[0] = static_cast<char>(w[0] - 'A' + 'a');  // names match in any case
        const int code = listed ? TOKEN_KEYWORD1 : TOKEN_NAME;
        doc += w + " ";
        want.Add(code, static_cast<long>(w.size()));
        want.Add(TOKEN_SPACE, 1);
        styles.insert(styles.end(), w.size(), static_cast<unsigned char>(code));
        styles.push_back(TOKEN_SPACE);
    }

    // The scanner with the list loaded, measured in a child.
    const Outcome out = ScanInChild([&] { return doc; },
                                    [&](const std::string &text) {
                                        formulalex::CMyLexer lexer;
                                        const char *lists[2] = {list.c_str(), nullptr};
                                        lexer.SetKeywords(lists);
                                        lexer.SetLexString(text.c_str());
                                        Digest d;
                                        for (int code; (code = lexer.YYLex()) != TOKEN_END;)
                                            d.Add(code, lexer.yyleng);
                                        return d;
                                    });
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.digest.hash, want.hash) << "every listed name is TOKEN_KEYWORD1";
    // The copy of the text, and the set: the list's bytes and a 16-byte
    // record per entry.
    ExpectBounded(out, static_cast<long>(doc.size() + list.size() + 16 * words.size()),
                  "a 1 MB keyword list");

    // The same through Lex, which loads the list on every call.
    StandInEditor editor(doc);
    char *lists[2] = {&list[0], nullptr};
    Lex(0, 0, static_cast<int>(doc.size()), 0, lists, editor.window(), nullptr);
    EXPECT_TRUE(editor.styles == styles) << "Lex styles every listed name TOKEN_KEYWORD1";
}

}  // namespace
