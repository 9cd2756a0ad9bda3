// SPDX-License-Identifier: MIT
// --check: a lint for editors and CI.  Only the problems, one a line, as
// "NAME:LINE:COLUMN: error: message" (columns from 1, in bytes, or in
// characters of the file's encoding with --column-unit char), and notes as
// "NAME:LINE:COLUMN: note: message".  For a reader, as compilers show
// them, each line may be followed by the problem's source line and a
// caret under it (a tilde under each further column of the problem's
// text):
//   examples/mistakes.fml:4:4: error: invalid token "5DAYS"
//   X:=5DAYS+1;
//      ^~~~~
// With --format json, one JSON object a line instead:
//   {"file":"a.fml","offset":52,"length":1,"line":4,"byte_column":16,
//    "char_column":16,"kind":"invalid-token","severity":"error",
//    "message":"invalid token \"@\"","encoding":"UTF-8"}
// offset and length count bytes (length 0: the problem names no text, as
// an open string); "kind" is the library's name of the problem's kind,
// "severity" "error" or "note", "message" the line's message, "encoding"
// the one the file was read in ("UTF-8" or "GBK").  A file that cannot be
// read is one object too:
//   {"file":"b.fml","unreadable":true,"message":"cannot read: No such file or directory"}
#include <string>

#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

// How many columns a character takes on a terminal: two for the wide and
// full-width characters of East Asian scripts, none for combining marks.
int DisplayWidth(char32_t c) {
    static const struct {
        char32_t first, last;
    } kWide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},  {0x3400, 0x4DBF},
                 {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},  {0xF900, 0xFAFF},
                 {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},  {0x1F300, 0x1F64F},
                 {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
    if ((c >= 0x0300 && c <= 0x036F) || c == 0x200B) return 0;
    for (const auto &range : kWide)
        if (c >= range.first && c <= range.last) return 2;
    return 1;
}

// The lines shown under a problem: the source line, at most kReach bytes of
// it on either side of the problem (cut where no character can be split,
// and marked "..."), in the library's readable form but for tabs, which
// stay tabs so that the caret lines up under them; and the caret line.
constexpr std::size_t kReach = 160;

void AppendExcerpt(const Input &input, const formulalex_problem &p, std::string &source,
                   std::string &marks) {
    const std::string &text = input.text;
    const auto line_end = [&](std::size_t i) { return text[i] == '\n' || text[i] == '\r'; };
    const std::size_t at = p.offset < text.size() ? p.offset : text.size();
    std::size_t begin = at;
    while (begin > 0 && at - begin < kReach && !line_end(begin - 1)) --begin;
    if (begin > 0 && !line_end(begin - 1)) {
        // A character begins after a byte below 0x80 (an ASCII character,
        // or the second byte of a GBK one), in either encoding.
        while (begin < at && static_cast<unsigned char>(text[begin - 1]) >= 0x80) ++begin;
        source = "...";
        marks = "   ";
    }
    if (begin == 0 && input.byte_order_mark && at >= 3) begin = 3;  // no column, as editors show it
    const std::size_t underline_end = at + (p.length != 0 ? p.length : 1);
    bool caret = false;
    std::size_t i = begin;
    for (std::size_t length; i < text.size() && !line_end(i) && i < at + kReach; i += length) {
        char32_t code_point;
        length = common::DecodeChar(text.data() + i, text.size() - i, input.encoding, code_point);
        const std::size_t shown = source.size();
        if (text[i] == '\t') source += '\t';
        else common::AppendReadable(source, text.data() + i, length, input.encoding);
        // An escape (\xFF) is as wide as it is long.
        bool ascii = true;
        for (std::size_t k = shown; k < source.size(); ++k)
            ascii = ascii && static_cast<unsigned char>(source[k]) < 0x80;
        const int width =
            ascii ? static_cast<int>(source.size() - shown) : DisplayWidth(code_point);
        const bool under = i + length > at && i < underline_end;
        if (!under && caret) continue;  // nothing to mark after the problem
        for (int column = 0; column < width; ++column) {
            if (!under) {
                marks += text[i] == '\t' ? '\t' : ' ';
            } else {
                marks += caret ? '~' : '^';
                caret = true;
            }
        }
    }
    if (i < text.size() && !line_end(i)) source += "...";
    if (!caret) marks += '^';  // at the line's end
}

class Check : public ProblemFormatter {
public:
    Check(std::FILE *out, ColumnUnit unit, bool caret, bool colour)
        : ProblemFormatter(out, unit), caret_(caret), colour_(colour) {}

private:
    void Report(const Input &input, const formulalex_problem &p) override {
        const bool note = p.severity == FORMULALEX_SEVERITY_NOTE;
        // As compilers colour it: the place and the message bold, the
        // severity red or cyan, the caret green.
        std::fprintf(out_,
                     colour_ ? "\033[1m%s:%zu:%zu: \033[%sm%s:\033[0m\033[1m %s\033[0m\n"
                             : "%s:%zu:%zu: %s%s: %s\n",
                     name_.c_str(), p.line, Column(p), colour_ ? (note ? "36" : "31") : "",
                     note ? "note" : "error", p.message);
        if (!caret_) return;
        std::string source, marks;
        AppendExcerpt(input, p, source, marks);
        std::fprintf(out_, colour_ ? "%s\n\033[32m%s\033[0m\n" : "%s\n%s\n", source.c_str(),
                     marks.c_str());
    }

    bool caret_;
    bool colour_;
};

class CheckJson : public ProblemFormatter {
public:
    explicit CheckJson(std::FILE *out) : ProblemFormatter(out, ColumnUnit::kByte) {}

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        file_ = JsonFileMember(input.name);
    }

    void Unreadable(const std::string &name, const std::string &reason) override {
        std::fputs(UnreadableRecord(name, reason).c_str(), out_);
    }

private:
    void Report(const Input &input, const formulalex_problem &p) override {
        const bool note = p.severity == FORMULALEX_SEVERITY_NOTE;
        std::string record = file_;
        record += "\"offset\":" + std::to_string(p.offset) +
                  ",\"length\":" + std::to_string(p.length) +
                  ",\"line\":" + std::to_string(p.line) +
                  ",\"byte_column\":" + std::to_string(p.byte_column) +
                  ",\"char_column\":" + std::to_string(p.char_column) + ",\"kind\":\"" +
                  formulalex_problem_kind_name(p.kind) + "\",\"severity\":\"" +
                  (note ? "note" : "error") + "\",\"message\":\"";
        common::AppendJsonString(record, p.message);
        record +=
            std::string("\",\"encoding\":\"") + common::EncodingName(input.encoding) + "\"}\n";
        std::fputs(record.c_str(), out_);
    }

    std::string file_;  // a JSON record's start: its "file" member
};

}  // namespace

std::unique_ptr<Formatter> MakeCheck(std::FILE *out, ColumnUnit unit, bool caret, bool colour) {
    return std::make_unique<Check>(out, unit, caret, colour);
}

std::unique_ptr<Formatter> MakeCheckJson(std::FILE *out) {
    return std::make_unique<CheckJson>(out);
}

}  // namespace formulalex::cli
