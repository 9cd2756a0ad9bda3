// SPDX-License-Identifier: MIT
// The stand-in editor's answers to the messages Lex sends.
#include "support/stand_in_editor.h"

#include <cstring>

#include "exports/editor_binding.h"
#include "support/text_range.h"

using namespace formulalex::exports;

StandInEditor::StandInEditor(std::string text, unsigned char initial_style)
    : document(std::move(text)), styles(document.size(), initial_style) {}

std::intptr_t StandInEditor::Receive(unsigned int message, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
    if (on_message) on_message(message);
    switch (message) {
    case SCI_GETTEXTRANGE: {
        auto *range = reinterpret_cast<TextRange *>(lparam);
        if (keep_log)
            log.push_back({message, wparam, static_cast<std::intptr_t>(range->first), range->last});
        if (!fill_ranges) return 0;
        const long copied = testing_support::FillTextRange(document, *range);
        // An editor may fill all length + 1 bytes of the buffer, leaving no NUL.
        if (fill_past_range) range->text[copied] = 'X';
        return copied;
    }
    case SCI_STARTSTYLING:
        if (keep_log) log.push_back({message, wparam, lparam});
        styling_position = static_cast<long>(wparam);
        styling_mask = static_cast<int>(lparam);
        return 0;
    case SCI_SETSTYLING:
        if (keep_log) log.push_back({message, wparam, lparam});
        for (std::uintptr_t i = 0; i < wparam; ++i, ++styling_position) {
            if (styling_position < 0 || styling_position >= static_cast<long>(styles.size())) {
                out_of_range = true;
                continue;
            }
            unsigned char &style = styles[static_cast<std::size_t>(styling_position)];
            style = static_cast<unsigned char>((style & ~styling_mask) | (lparam & styling_mask));
        }
        return 0;
    default:
        if (keep_log) log.push_back({message, wparam, lparam});
        return 0;
    }
}

// On Windows the library sends real window messages instead; the Windows
// host test hands them to Receive from its window procedure.
#if !defined(_WIN32)
extern "C" __attribute__((visibility("default"))) std::intptr_t scintilla_send_message(
    void *sci, unsigned int message, std::uintptr_t wparam, std::intptr_t lparam) {
    return static_cast<StandInEditor *>(sci)->Receive(message, wparam, lparam);
}
#endif
