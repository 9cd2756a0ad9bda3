// SPDX-License-Identifier: MIT
// How the library reaches the editor component: one message at a time to
// its window.  On Windows that is SendMessageA; elsewhere it is the C entry
// point of Scintilla's GTK build, found in the host process at run time so
// that the library does not depend on an editor at link time.
#ifndef FORMULALEX_EXPORTS_EDITOR_BINDING_H
#define FORMULALEX_EXPORTS_EDITOR_BINDING_H

#include <cstdint>

namespace formulalex::exports {

// Messages of the editor component that the lexer sends.
inline constexpr unsigned int SCI_GETTEXTRANGE = 2162;
inline constexpr unsigned int SCI_STARTSTYLING = 2032;
inline constexpr unsigned int SCI_SETSTYLING = 2033;

// The editor's text-range record, in its own layout on each platform
// (three 32-bit fields on 32-bit Windows).
struct TextRange {
    long first;  // first position, included
    long last;   // last position, excluded
    char *text;  // receives the bytes and a terminating NUL
};

// The function that delivers messages to the editor window, or null when
// the host offers none (on Linux, a host that does not export
// scintilla_send_message: one linked without -rdynamic).
using SendFunction = std::intptr_t (*)(void *window, unsigned int message, std::uintptr_t wparam,
                                       std::intptr_t lparam);
SendFunction FindSendFunction();

// The status text of a Lex call that found no function to send with.
inline constexpr char kNoSendFunction[] =
    "no editor: the host process exports no scintilla_send_message (link it with -rdynamic), "
    "so Lex styled nothing";

}  // namespace formulalex::exports

#endif
