// SPDX-License-Identifier: MIT
// The editor roads through a scanner, written once for the library and once
// for a peer, so that the benchmarks time the same work on both sides: Lex
// styling a whole document in a stand-in editor, and the Lexilla-protocol
// lexer object.  The tokenizer roads are in host_roads.h.
#ifndef FORMULALEX_BENCH_ROADS_H
#define FORMULALEX_BENCH_ROADS_H

#include "host_roads.h"

struct StandInEditor;
class TestDocument;

namespace roads {

// The library's Lex over the whole document, from INITIAL, with the lists.
void LibraryStyle(StandInEditor &editor, const char *words0, const char *words1);
// The same steps as Lex with the peer in place of the library's scanner:
// fetch the range into a fresh buffer, load the keyword lists, scan, and
// send a start and a set message per token.
void PeerStyle(StandInEditor &editor, const char *words0, const char *words1, peers::Peer &peer);

// The Lexilla-protocol road: a lexer object from the library's CreateLexer,
// its two word lists set, and Lex over the whole document from style 0.
void LibraryLexillaStyle(TestDocument &document, const char *words0, const char *words1);

}  // namespace roads

#endif
