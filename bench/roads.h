// SPDX-License-Identifier: MIT
// The two roads a host takes through a scanner, written once for the
// library and once for a peer, so that the benchmarks time the same work on
// both sides: the tokenizer road (every token's code, text and length) and
// the editor road (Lex styling a whole document in a stand-in editor).
#ifndef FORMULALEX_BENCH_ROADS_H
#define FORMULALEX_BENCH_ROADS_H

#include <cstddef>
#include <string>

#include "support/peers/peer.h"

struct StandInEditor;
class TestDocument;

namespace roads {

struct Tally {
    std::size_t tokens = 0;
    std::size_t bytes = 0;
};

// LexInit, SetLexString, YYLex with YYText and YYLeng until TOKEN_END, LexUninit.
Tally LibraryTokenize(const std::string &text);
// The peer's Reset, then Next with Text and Length until TOKEN_END.
Tally PeerTokenize(const std::string &text, peers::Scanner &peer);

// The library's Lex over the whole document, from INITIAL, with the lists.
void LibraryStyle(StandInEditor &editor, const char *words0, const char *words1);
// The same steps as Lex with the peer in place of the library's scanner:
// fetch the range into a fresh buffer, load the keyword lists, scan, and
// send a start and a set message per token.
void PeerStyle(StandInEditor &editor, const char *words0, const char *words1, peers::Scanner &peer);

// The Lexilla-protocol road: a lexer object from the library's CreateLexer,
// its two word lists set, and Lex over the whole document from style 0.
void LibraryLexillaStyle(TestDocument &document, const char *words0, const char *words1);

}  // namespace roads

#endif
