// SPDX-License-Identifier: MIT
// The editor roads the benchmarks time: the library's and the peers'.
#include "roads.h"

#include <cstdint>

#include "lexilla/lexilla_interfaces.h"
#include "exports/editor_binding.h"
#include "formulalex.h"
#include "support/stand_in_editor.h"
#include "support/test_document.h"

extern "C" std::intptr_t scintilla_send_message(void *sci, unsigned int message,
                                                std::uintptr_t wparam, std::intptr_t lparam);

namespace roads {

void LibraryStyle(StandInEditor &editor, const char *words0, const char *words1) {
    const char *words[2] = {words0, words1};
    Lex(0, 0, static_cast<int>(editor.document.size()), 0, const_cast<char **>(words),
        editor.window(), nullptr);
}

void PeerStyle(StandInEditor &editor, const char *words0, const char *words1, peers::Peer &peer) {
    using namespace formulalex::exports;
    // The range buffer is a string, which the peers take: one allocation of
    // length + 1 bytes, as in Lex.
    const std::size_t length = editor.document.size();
    // The range message ends the text with a NUL, which lands on the string's own terminator, past
    // the `length` bytes.
    std::string text(length, '\0');
    TextRange range{0, static_cast<long>(length), text.data()};
    scintilla_send_message(editor.window(), SCI_GETTEXTRANGE, 0,
                           reinterpret_cast<std::intptr_t>(&range));
    peers::Keywords keywords;
    keywords.Load(words0, words1);
    // The peer keeps using `keywords` while it scans, so the object has to live until the loop
    // ends.
    peer.Reset(text, 0, &keywords);
    std::uintptr_t position = 0;
    for (int code; (code = peer.Next()) != TOKEN_END;) {
        scintilla_send_message(editor.window(), SCI_STARTSTYLING, position, 31);
        scintilla_send_message(editor.window(), SCI_SETSTYLING,
                               static_cast<std::uintptr_t>(peer.Length()), code);
        // Tokens carry no position, so it is summed from lengths: lengths 3, 1 and 2 start at 0, 3
        // and 4.
        position += static_cast<std::uintptr_t>(peer.Length());
    }
}

void LibraryLexillaStyle(TestDocument &document, const char *words0, const char *words1) {
    auto *lexer = static_cast<formulalex::lexilla::ILexer5 *>(CreateLexer("FORMULA"));
    lexer->WordListSet(0, words0);
    lexer->WordListSet(1, words1);
    lexer->Lex(0, document.Length(), 0, &document);
    // The lexer is given up through Release, not delete, as the protocol asks.
    lexer->Release();
}

}  // namespace roads
