// SPDX-License-Identifier: MIT
// Semantic tokens of a document, and the edit between two results.
#include "semantic_tokens.h"

#include <algorithm>

namespace lsp {

namespace {

// Turns a document's scanned tokens into the flat number array of the Language Server Protocol,
// five numbers a token, and packs or compares such arrays. SemanticData walks the tokens, looks up
// their codes in kKinds and hands the pieces to an Encoder, which writes positions relative to the
// token before. PackSemanticData and UnpackSemanticData are inverses, and SemanticEdit finds the
// one stretch that differs between two arrays. The type numbers sent are indices into the names
// from SemanticLegend, so kTypes and Type must keep the same order.
const char *const kTypes[] = {"variable", "function", "enumMember", "macro",  "property", "modifier",
                              "number",   "operator", "comment",    "keyword", "string"};
// A name's index is its bit number in Modifier: deprecated at index 1 is the value 2.
const char *const kModifiers[] = {"defaultLibrary", "deprecated"};
// kNone stays last, past the names of kTypes, since it has no name and is not sent.
enum Type { kVariable, kFunction, kEnumMember, kMacro, kProperty, kModifier, kNumber, kOperator, kComment, kKeyword, kString, kNone };
enum Modifier { kDefaultLibrary = 1, kDeprecated = 2 };

struct Kind {
    int code;
    Type type;
    unsigned modifiers;
};

// Each token code's type; kNone: no semantic token (blanks, line feeds).
constexpr Kind kKinds[] = {
    {TOKEN_END, kNone, 0},
    {TOKEN_NAME, kVariable, 0},
    {TOKEN_KEYWORD1, kFunction, kDefaultLibrary},
    {TOKEN_COLOR, kEnumMember, 0},
    {TOKEN_RGB_COLOR, kMacro, 0},
    {TOKEN_LINE_THICK, kProperty, 0},
    {TOKEN_DRAW_STYLE, kModifier, 0},
    {TOKEN_NUMBER, kNumber, 0},
    {TOKEN_OPERATOR, kOperator, 0},
    {TOKEN_COMMENT, kComment, 0},
    {TOKEN_COMMENT_END, kComment, 0},
    {TOKEN_KEYWORD2, kKeyword, kDefaultLibrary},
    {TOKEN_STRING, kString, 0},
    {TOKEN_STRING_END, kString, 0},
    {TOKEN_STRING_EOL, kNone, 0},
    {TOKEN_SPACE, kNone, 0},
    {TOKEN_NEWLINE, kNone, 0},
    {TOKEN_INVALID, kOperator, kDeprecated},
};
// SemanticData indexes kKinds by token code without a bounds check, so a new code must stop the
// build until it has a row.
static_assert(sizeof kKinds / sizeof kKinds[0] == FORMULALEX_TOKEN_COUNT, "a type for every token code");

constexpr bool InCodeOrder() {
    for (int i = 0; i < FORMULALEX_TOKEN_COUNT; ++i)
        if (kKinds[i].code != i) return false;
    return true;
}
static_assert(InCodeOrder(), "the rows in code order");

// Appends tokens in relative form.
class Encoder {
public:
    Encoder(std::vector<std::uint32_t> &data) : data_(data) {}
    void Add(const Position &start, std::size_t length, const Kind &kind) {
        const std::size_t delta_line = start.line - line_;
        const std::size_t delta_start = delta_line == 0 ? start.character - character_ : start.character;
        data_.insert(data_.end(), {static_cast<std::uint32_t>(delta_line), static_cast<std::uint32_t>(delta_start),
                                   static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(kind.type),
                                   static_cast<std::uint32_t>(kind.modifiers)});
        line_ = start.line, character_ = start.character;
    }

private:
    std::vector<std::uint32_t> &data_;
    // The start of the last token added; zeros make the first token's deltas its absolute
    // position.
    std::size_t line_ = 0, character_ = 0;
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

json SemanticLegend() {
    return {{"tokenTypes", std::vector<std::string>(std::begin(kTypes), std::end(kTypes))},
            {"tokenModifiers", std::vector<std::string>(std::begin(kModifiers), std::end(kModifiers))}};
}

std::vector<std::uint32_t> SemanticData(const Document &document, PositionEncoding encoding, bool multiline,
                                        std::size_t from, std::size_t to) {
    std::vector<std::uint32_t> data;
    Encoder encoder(data);
    Positions positions(document, encoding);
    const std::string &text = document.Text();
    const LineIndex &lines = document.Lines();
    const ScannedText &tokens = document.Tokens();
    const std::size_t count = tokens.Count();
    // Tokens count in document bytes, while from and to are text offsets, hence the conversions
    // here and below.
    for (std::size_t i = tokens.IndexAt(document.ByteOffset(from)); i < count; ++i) {
        tool::Token token = tokens.At(i);
        const Kind &kind = kKinds[token.code];
        if (kind.type == kNone) continue;
        // A multiline client takes a brace comment's pieces as one token.
        while (multiline && token.code == TOKEN_COMMENT && i + 1 < count && tokens.At(i + 1).code == TOKEN_COMMENT &&
               document.Bytes()[token.offset + token.length - 1] == '\n')
            token.length += tokens.At(++i).length;
        const std::size_t start = positions.TextOffset(token.offset);
        if (start >= to) break;
        // Line ends are trimmed off the token's end; one made of nothing else becomes empty and is
        // not added.
        std::size_t end = positions.TextOffset(token.offset + token.length);
        while (end > start && IsLineEnd(text[end - 1])) --end;
        // Tested after the trimming, so a token that reaches into the range with its line end
        // alone is left out.
        if (end <= from) continue;
        if (multiline) {
            if (end > start) encoder.Add(positions.AtText(start), Units(text, start, end, encoding), kind);
            continue;
        }
        // A token over text 5 to 20, whose first line ends at 10 and whose second starts at 11,
        // gives the pieces 5 to 10 and 11 to 20. A blank line inside it gives none.
        for (std::size_t line = lines.LineOf(start); line < lines.Count() && lines.Start(line) < end; ++line) {
            const std::size_t a = std::max(start, lines.Start(line));
            const std::size_t b = std::min(end, lines.ContentEnd(text, line));
            if (b > a) encoder.Add(positions.AtText(a), Units(text, a, b, encoding), kind);
        }
    }
    return data;
}

std::string PackSemanticData(const std::vector<std::uint32_t> &data) {
    std::string packed;
    packed.reserve(data.size() + data.size() / 4);
    for (std::uint32_t v : data) {
        // Low seven bits go first, and the high bit marks that more follow: 300 becomes 0xAC 0x02.
        for (; v >= 0x80; v >>= 7) packed += static_cast<char>(0x80 | (v & 0x7F));
        packed += static_cast<char>(v);
    }
    return packed;
}

std::vector<std::uint32_t> UnpackSemanticData(const std::string &packed) {
    std::vector<std::uint32_t> data;
    std::uint32_t v = 0;
    int shift = 0;
    for (const char c : packed) {
        const auto byte = static_cast<unsigned char>(c);
        // Reading 0xAC 0x02 back gives 44, then 2 shifted by 7, or 256, together 300.
        v |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if (byte & 0x80) {
            shift += 7;
            continue;
        }
        data.push_back(v);
        v = 0, shift = 0;
    }
    return data;
}

json SemanticEdit(const std::vector<std::uint32_t> &before, const std::vector<std::uint32_t> &after) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The bound keeps the common end from overlapping the common start: from 1 1 to 1 1 1 the
    // prefix is 2 and the suffix 0, so one number is inserted at 2.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {{"start", prefix},
            {"deleteCount", before.size() - prefix - suffix},
            {"data", std::vector<std::uint32_t>(after.begin() + static_cast<std::ptrdiff_t>(prefix),
                                                after.end() - static_cast<std::ptrdiff_t>(suffix))}};
}

}  // namespace lsp
