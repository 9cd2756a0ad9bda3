// SPDX-License-Identifier: MIT
// Semantic tokens of a document, and the edit between two results.
#include "lsp/semantic_tokens.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/varints.h"

namespace formulalex::lsp {

namespace {

// Each token code's semantic type and modifiers, and the legend that
// numbers them, from the library's style table: the types in code order of
// first appearance, the modifiers (space-separated in the table) likewise.
struct Kind {
    bool typed = false;  // false: no semantic token (blanks, line feeds)
    std::uint32_t type = 0;
    std::uint32_t modifiers = 0;  // a bit per modifier of the legend
};

struct Legend {
    std::vector<std::string> types, modifiers;
    Kind kinds[FORMULALEX_TOKEN_COUNT];
};

// The position of `name` in `names`, added at the end when it is not there.
std::uint32_t IndexOf(std::vector<std::string> &names, const std::string &name) {
    const auto it = std::find(names.begin(), names.end(), name);
    const auto index = static_cast<std::uint32_t>(it - names.begin());
    if (it == names.end()) names.push_back(name);
    return index;
}

Legend MakeLegend() {
    Legend legend;
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style &style = *formulalex_token_style(code);
        Kind &kind = legend.kinds[code];
        if (*style.semantic_type == '\0') continue;
        kind.typed = true;
        kind.type = IndexOf(legend.types, style.semantic_type);
        std::istringstream words(style.semantic_modifiers);
        for (std::string modifier; words >> modifier;)
            kind.modifiers |= std::uint32_t(1) << IndexOf(legend.modifiers, modifier);
    }
    return legend;
}

const Legend &TheLegend() {
    static const Legend legend = MakeLegend();
    return legend;
}

// Appends tokens in relative form, packed.
class Encoder {
public:
    Encoder(std::string &packed) : packed_(packed) {}
    void Add(const Position &start, std::size_t length, const Kind &kind) {
        const std::size_t delta_line = start.line - line_;
        const std::size_t delta_start =
            delta_line == 0 ? start.character - character_ : start.character;
        for (const std::size_t n :
             {delta_line, delta_start, length, static_cast<std::size_t>(kind.type),
              static_cast<std::size_t>(kind.modifiers)})
            AppendVarint(static_cast<std::uint32_t>(n), packed_);
        line_ = start.line, character_ = start.character;
    }

private:
    std::string &packed_;
    std::size_t line_ = 0, character_ = 0;
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// How often a request for tokens looks at its input (for a cancel, or an
// input closed): each time the tokens have gone on this many bytes.
constexpr std::size_t kCheckBytes = std::size_t(1) << 16;

}  // namespace

json SemanticLegend() {
    const Legend &legend = TheLegend();
    return {{"tokenTypes", legend.types}, {"tokenModifiers", legend.modifiers}};
}

std::string SemanticData(const Document &document, PositionEncoding encoding, bool multiline,
                         std::size_t from, std::size_t to, const Checkpoint &check,
                         std::size_t *walked) {
    Positions positions(document, encoding);
    const std::string &text = document.Text(), &bytes = document.Bytes();
    const LineIndex &lines = document.Lines();
    const TokenStore &tokens = document.Tokens();
    const TokenStore::Cursor first = tokens.CursorAt(document.ByteOffset(from));
    // Five numbers a token, nearly all of them a byte: room for as many
    // tokens as the library's in the range, which are as many as the
    // semantic tokens or more (blanks are among them, and a brace comment
    // is cut per line there too), so the string seldom has to grow.
    std::string data;
    data.reserve(
        5 * (std::max(first.Index(), tokens.IndexAt(document.ByteOffset(to))) + 1 - first.Index()));
    Encoder encoder(data);
    const Legend &legend = TheLegend();
    std::size_t sent = 0;  // where the last token sent ends (text offset)
    std::size_t next_check = first.Offset() + kCheckBytes;
    // Every offset is asked after the one before it, so that the positions
    // are found in one walk along the text.
    for (TokenStore::Cursor it = first; it != tokens.end(); ++it) {
        common::Token token = *it;
        if (check && token.offset >= next_check) {
            check();
            next_check = token.offset + kCheckBytes;
        }
        const Kind &kind = legend.kinds[token.code];
        if (!kind.typed) continue;
        // A multiline client takes a brace comment's pieces as one token.
        while (multiline && token.code == TOKEN_COMMENT &&
               bytes[token.offset + token.length - 1] == '\n') {
            TokenStore::Cursor next = it;
            if (++next == tokens.end() || (*next).code != TOKEN_COMMENT) break;
            token.length += (*next).length;
            it = next;
        }
        // A token that begins inside the character where the one before
        // ends is cut to begin after it, and left out when nothing is left:
        // the tokens sent never overlap.
        const std::size_t start = std::max(positions.TextOffset(token.offset), sent);
        if (start >= to) break;
        const Position at = positions.AtText(start);
        // Its line ending is no part of it (a line feed or a carriage
        // return is one byte in both encodings, never inside a character).
        std::size_t last = token.offset + token.length;
        while (last > token.offset && IsLineEnd(bytes[last - 1])) --last;
        const std::size_t end = positions.TextEnd(last);
        if (end <= from || end <= start) continue;
        sent = end;
        if (multiline) {
            encoder.Add(at, Units(text, start, end, encoding), kind);
            continue;
        }
        // Cut per line (a lone carriage return ends a line the scanner
        // reads on over): the first piece from the token's start, each
        // other from its line's start.
        for (std::size_t line = at.line, a = start;; a = lines.Start(line)) {
            const std::size_t b = std::min(end, lines.ContentEnd(text, line));
            if (b > a) {
                const Position piece = line == at.line ? at : Position{line, 0};
                encoder.Add(piece, positions.AtText(b).character - piece.character, kind);
            }
            if (++line >= lines.Count() || lines.Start(line) >= end) break;
        }
    }
    if (walked) *walked = positions.Walked();
    return data;
}

SemanticEdit EditBetween(const std::string &before, const std::string &after) {
    // Both hold whole numbers, and equal numbers are equal bytes: the
    // numbers that end before the first byte that differs are the numbers
    // both begin with.
    const std::size_t shorter = std::min(before.size(), after.size());
    const std::size_t differ = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(shorter),
                      after.begin())
            .first -
        before.begin());
    SemanticEdit edit;
    std::size_t front = 0;  // their bytes
    for (std::size_t i = 0; i < differ; ++i)
        if (EndsVarint(before[i])) ++edit.start, front = i + 1;
    // The bytes both end with, in neither string inside those numbers.  The
    // numbers both end with start among them, where a number starts in both.
    std::size_t back = 0;
    while (back < shorter - front &&
           before[before.size() - 1 - back] == after[after.size() - 1 - back])
        ++back;
    std::size_t b = before.size() - back, a = after.size() - back;
    const auto starts = [](const std::string &s, std::size_t at) {
        return at == 0 || EndsVarint(s[at - 1]);
    };
    if (!starts(before, b) || !starts(after, a)) {
        while (!EndsVarint(before[b])) ++b, ++a;
        ++b, ++a;
    }
    edit.delete_count = static_cast<std::size_t>(
        std::count_if(before.begin() + static_cast<std::ptrdiff_t>(front),
                      before.begin() + static_cast<std::ptrdiff_t>(b), EndsVarint));
    edit.from = front, edit.to = a;
    return edit;
}

}  // namespace formulalex::lsp
