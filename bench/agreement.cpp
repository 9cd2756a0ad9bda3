// SPDX-License-Identifier: MIT
// Checks that every reference scanner gives exactly the library's tokens.
#include "agreement.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "formulalex.h"
#include "roads.h"
#include "support/escape.h"
#include "support/formula_generator.h"
#include "support/stand_in_editor.h"
#include "support/start_conditions.h"
#include "support/test_document.h"

namespace agreement {

// Each call builds a fresh set of scanners owned by the returned vector, so two lists never share
// scanning state.
std::vector<NamedPeer> AllPeers() {
    std::vector<NamedPeer> all;
    all.push_back({"flex-Cem", peers::MakeFlexCem(peers::Input::kWhole)});
    all.push_back({"flex-Cem-chunked", peers::MakeFlexCem(peers::Input::kChunked), true});
    all.push_back({"flex-Cf", peers::MakeFlexFull(peers::Input::kWhole)});
    all.push_back({"flex-Cf-chunked", peers::MakeFlexFull(peers::Input::kChunked), true});
    // MakeRe2c may give null. CheckAll dereferences every scanner, so a null one must stay out of
    // the list, which then holds four peers.
    if (auto re2c = peers::MakeRe2c()) all.push_back({"re2c", std::move(re2c)});
    return all;
}

namespace {

// Both sides start out filled with this value, so a byte that only one of them styles shows up as
// a difference.
constexpr unsigned char kUnstyled = 31;  // no token code

// The style the peer's tokens give each byte of `text`.
std::vector<unsigned char> PeerStyles(const std::string &text, int initial_style,
                                      const char *words0, const char *words1, peers::Peer &peer) {
    peers::Keywords keywords;
    keywords.Load(words0, words1);
    // The peer gets the address of a local keyword list, so each call resets it with a list of its
    // own before asking for tokens.
    peer.Reset(text, cases::StartFor(initial_style), &keywords);
    std::vector<unsigned char> expected(text.size(), kUnstyled);
    std::size_t position = 0;
    // Tokens are laid end to end from byte 0: lengths 2 and 3 fill bytes 0-1 and then 2-4. The
    // bound on position stops an overlong token from writing past the vector, and bytes after an
    // early TOKEN_END keep kUnstyled.
    for (int code; (code = peer.Next()) != TOKEN_END;)
        for (int i = 0; i < peer.Length() && position < expected.size(); ++i)
            expected[position++] = static_cast<unsigned char>(code);
    return expected;
}

// Gives an empty string when all bytes agree. The styles container must hold at least text.size()
// elements, as only the text's length bounds the loop.
template <typename Styles>
std::string FirstStyleDifference(const std::string &text, int initial_style, const Styles &styles,
                                 const std::vector<unsigned char> &expected) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a stored style of 200 would read as -56 and never equal the peer's
        // 200, hence the cast before comparing.
        const unsigned char style = static_cast<unsigned char>(styles[i]);
        if (style != expected[i]) {
            std::ostringstream out;
            out << "style of byte " << i << " (from initial style " << initial_style
                << "): library " << int(style) << ", peer " << int(expected[i]) << ", text \""
                << escape::EscapePrefix(text.data() + i, text.size() - i) << "\"";
            return out.str();
        }
    }
    return {};
}

}  // namespace

std::string CompareEditor(const std::string &text, int initial_style, const char *words0,
                          const char *words1, peers::Peer &peer) {
    StandInEditor editor(text, kUnstyled);
    editor.keep_log = false;
    const char *words[2] = {words0, words1};
    // Lex takes a non-const char ** for the word lists, so the cast is needed to pass these
    // constant strings.
    Lex(0, 0, static_cast<int>(text.size()), initial_style, const_cast<char **>(words),
        editor.window(), nullptr);
    const std::string difference = FirstStyleDifference(
        text, initial_style, editor.styles, PeerStyles(text, initial_style, words0, words1, peer));
    // The style difference goes first because it names a byte. The flag then catches styling
    // outside the text, which the byte comparison cannot see.
    if (!difference.empty()) return difference;
    if (editor.out_of_range) return "Lex styled bytes outside the document";
    return {};
}

std::string CompareLexilla(const std::string &text, const char *words0, const char *words1,
                           peers::Peer &peer) {
    TestDocument document(text, static_cast<char>(kUnstyled));
    roads::LibraryLexillaStyle(document, words0, words1);
    // Style 0 here only sets the peer's start condition and the wording of the message.
    const std::string difference =
        FirstStyleDifference(text, 0, document.styles, PeerStyles(text, 0, words0, words1, peer));
    if (!difference.empty()) return "Lexilla lexer: " + difference;
    if (document.out_of_range) return "the Lexilla lexer went outside the document";
    return {};
}

bool CheckAll(const host::Library &library,
              const std::vector<std::pair<std::string, const std::string *>> &texts,
              const std::vector<std::size_t> &capacities, std::vector<NamedPeer> &peers) {
    bool agree = true;
    // A difference clears the flag but stops nothing, so one run lists the first difference of
    // every failing comparison.
    auto report = [&agree](const std::string &what, const std::string &difference) {
        if (difference.empty()) return;
        std::fprintf(stderr, "DISAGREEMENT %s: %s\n", what.c_str(), difference.c_str());
        agree = false;
    };
    for (NamedPeer &peer : peers) {
        for (const auto &[name, text] : texts) {
            for (std::size_t capacity : capacities)
                report(
                    peer.name + " / tokens, batches of " + std::to_string(capacity) + " / " + name,
                    CompareTokenRoads(library, *text, *peer.scanner, capacity));
            for (int style : {0, int{TOKEN_COMMENT}, int{TOKEN_STRING}})
                report(peer.name + " / editor / " + name,
                       CompareEditor(*text, style, corpus::FunctionWords(), corpus::SeriesWords(),
                                     *peer.scanner));
            if (text->find('\0') == std::string::npos)
                report(peer.name + " / lexilla / " + name,
                       CompareLexilla(*text, corpus::FunctionWords(), corpus::SeriesWords(),
                                      *peer.scanner));
        }
    }
    // With no peers or no texts nothing is compared and the result is true.
    return agree;
}

}  // namespace agreement
