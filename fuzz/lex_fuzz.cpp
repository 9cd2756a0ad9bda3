// SPDX-License-Identifier: MIT
// Fuzz target: the editor entry point Lex through a stand-in editor.  A
// random document with random style bytes already in place, a random range
// (also empty, negative or past the end), a random initial style and random
// keyword lists.  Checked: the messages come in the order the protocol
// fixes, the styled stretch is exactly the range up to its first NUL, only
// the five low style bits change, and every byte gets the code that the
// reference scanner (with independent keyword sets) gives its token.
#include <algorithm>
#include <climits>

#include "exports/editor_binding.h"
#include "formulalex.h"
#include "fuzz_support.h"
#include "support/stand_in_editor.h"
#include "support/start_conditions.h"

using fuzz::Token;

namespace {

using formulalex::exports::SCI_GETTEXTRANGE;
using formulalex::exports::SCI_SETSTYLING;
using formulalex::exports::SCI_STARTSTYLING;
constexpr int kMask = 31;

// A keyword list made of some of the document's own words, upper-cased, so
// that names do hit the keyword sets.
std::string ListFromDocument(const std::string &doc, unsigned pick) {
    std::string list, word;
    unsigned n = 0;
    for (std::size_t i = 0; i <= doc.size(); ++i) {
        const char c = i < doc.size() ? doc[i] : ' ';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
            (c >= '0' && c <= '9')) {
            word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        } else if (!word.empty()) {
            if ((++n + pick) % 3 == 0) list += (list.empty() ? "" : " ") + word;
            word.clear();
        }
    }
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    const unsigned lists = in.Byte();
    const std::size_t len0 = in.Byte() % 48, len1 = in.Byte() % 48;
    const unsigned fill = in.Byte();
    const unsigned style_byte = in.Byte();
    const unsigned start_word = in.Word();
    const unsigned length_word = in.Word();
    std::string words0 = in.Take(len0), words1 = in.Take(len1);
    const std::string doc = in.Rest();
    if (lists & 4) words0 = ListFromDocument(doc, lists >> 4);
    if (lists & 8) words1 = ListFromDocument(doc, (lists >> 4) + 1);
    const bool null0 = lists & 1, null1 = lists & 2;

    // Mostly ordinary values, sometimes the odd ones a host might pass.
    const int init_style = style_byte < 128
                               ? static_cast<int>(style_byte % 20)
                               : static_cast<int>(static_cast<signed char>(style_byte));
    const unsigned start_pos = start_word % (doc.size() + 8);
    int length;
    switch (length_word % 8) {
    case 0: length = 0; break;
    case 1: length = -static_cast<int>(length_word); break;
    case 2: length = INT_MIN; break;
    case 3: length = static_cast<int>(doc.size()) - static_cast<int>(start_pos) + 8; break;
    default: length = static_cast<int>(length_word % (doc.size() + 1)); break;
    }

    StandInEditor editor(doc, static_cast<unsigned char>(fill));
    char *words[2] = {null0 ? nullptr : &words0[0], null1 ? nullptr : &words1[0]};
    Lex(0, start_pos, length, init_style, words, editor.window(), nullptr);

    FUZZ_CHECK(!editor.out_of_range, "styling outside the document");
    if (length <= 0) {
        FUZZ_CHECK(editor.log.empty(), "length %d sends no message", length);
        FUZZ_CHECK(editor.styles == std::vector<unsigned char>(doc.size(), fill), "nothing styled");
        return 0;
    }

    // The text the editor hands over: the range, clipped to the document,
    // up to its first NUL.
    const std::size_t first = start_pos < doc.size() ? start_pos : doc.size();
    const std::size_t last = std::min(
        doc.size(), static_cast<std::size_t>(start_pos) + static_cast<std::size_t>(length));
    const std::string text = fuzz::UpToNul(doc.substr(first, last > first ? last - first : 0));

    // Each list feeds its own set; a null one leaves it empty.
    peers::Keywords keywords;
    keywords.Load(null0 ? nullptr : words0.c_str(), null1 ? nullptr : words1.c_str());
    const std::vector<Token> want = fuzz::Reference(text, cases::StartFor(init_style), &keywords);

    FUZZ_CHECK(!editor.log.empty() && editor.log[0].message == SCI_GETTEXTRANGE &&
                   editor.log[0].lparam == static_cast<std::intptr_t>(start_pos) &&
                   editor.log[0].last == static_cast<long>(start_pos) + length,
               "first message: the text range [start, start + length)");
    FUZZ_CHECK(editor.log.size() == 1 + 2 * want.size(), "%zu messages for %zu tokens",
               editor.log.size(), want.size());
    std::uintptr_t position = start_pos;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const StandInEditor::Message &s = editor.log[1 + 2 * i], &t = editor.log[2 + 2 * i];
        FUZZ_CHECK(s.message == SCI_STARTSTYLING && s.wparam == position && s.lparam == kMask,
                   "token %zu: start styling at %zu, mask 31", i,
                   static_cast<std::size_t>(position));
        FUZZ_CHECK(t.message == SCI_SETSTYLING && t.wparam == want[i].text.size() &&
                       t.lparam == want[i].code,
                   "token %zu: set styling (%zu, %d), got (%zu, %ld)", i, want[i].text.size(),
                   want[i].code, static_cast<std::size_t>(t.wparam), static_cast<long>(t.lparam));
        position += want[i].text.size();
    }
    FUZZ_CHECK(position == start_pos + text.size(), "the styled stretch is the scanned text");

    std::vector<unsigned char> expected(doc.size(), static_cast<unsigned char>(fill));
    std::size_t p = start_pos;
    for (const Token &t : want)
        for (std::size_t k = 0; k < t.text.size(); ++k, ++p)
            expected[p] = static_cast<unsigned char>((fill & ~kMask) | t.code);
    FUZZ_CHECK(editor.styles == expected, "style bytes");
    return 0;
}
