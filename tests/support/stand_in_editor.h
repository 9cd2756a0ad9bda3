// SPDX-License-Identifier: MIT
// A stand-in for the Scintilla editor component: a document with a style
// byte per position, answering the three messages the lexer sends through
// scintilla_send_message (defined in stand_in_editor.cpp and exported from
// the test program, where the library looks it up at run time).  The window
// handle passed to Lex is the address of a StandInEditor.  (On Windows the
// host test puts it behind a real window, whose procedure calls Receive.)
#ifndef FORMULALEX_TESTS_SUPPORT_STAND_IN_EDITOR_H
#define FORMULALEX_TESTS_SUPPORT_STAND_IN_EDITOR_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct StandInEditor {
    struct Message {
        unsigned int message;
        std::uintptr_t wparam;
        std::intptr_t lparam;  // for a text range: the range's first position
        long last = 0;         // for a text range: its last position
        bool operator==(const Message &o) const {
            return message == o.message && wparam == o.wparam && lparam == o.lparam &&
                   last == o.last;
        }
    };

    // Out of line, so that a program that makes a stand-in editor links
    // stand_in_editor.cpp from the library, and with it the exported
    // scintilla_send_message through which Lex reaches the editor.
    explicit StandInEditor(std::string text = "", unsigned char initial_style = 0);

    std::string document;
    std::vector<unsigned char> styles;  // one per byte of the document
    std::vector<Message> log;           // every message received, in order
    bool fill_ranges = true;            // false: ignore text-range requests
    bool fill_past_range = false;       // true: write a byte, not a NUL, after the range
    bool out_of_range = false;          // styling went outside the document
    bool keep_log = true;               // false: record nothing (long benchmark runs)
    long styling_position = 0;
    int styling_mask = 0;
    // Called with each message before it is answered: a host that does
    // something of its own meanwhile (calls Lex again, say).
    std::function<void(unsigned int message)> on_message;

    void *window() { return this; }
    std::intptr_t Receive(unsigned int message, std::uintptr_t wparam, std::intptr_t lparam);
};

#endif
