// The problems of a formula that the tools report: invalid tokens, strings
// ended by a line feed, strings and brace comments left open.  One finder,
// so that every report words and places them alike.
#ifndef FORMULALEX_TOOLS_PROBLEMS_H
#define FORMULALEX_TOOLS_PROBLEMS_H

#include <cstddef>
#include <functional>
#include <string>

#include "formulalex.h"
#include "scan.h"

namespace tool {

struct Problem {
    std::size_t offset;   // where it is: the token, or where the string or comment opened
    std::size_t length;   // bytes of the text it names (0: none)
    const char *message;  // "invalid token", "unterminated string: the line feed ends it", ...
    bool quotes_text;     // the message is followed by the token's text, quoted
};

// Follows the start condition through a text's tokens, in order.
class ProblemFinder {
public:
    using Report = std::function<void(const Problem &)>;

    // `start`: the start condition the scan began in (an open string or
    // comment at offset 0).
    explicit ProblemFinder(int start);

    void Take(const std::string &text, const Token &token, const Report &report);

    // After the last token of a text of `size` bytes.
    void Finish(std::size_t size, const Report &report);

private:
    enum { kOutside, kString, kComment } state_;
    std::size_t opened_ = 0;
};

// Line and column (both from 1; columns count bytes) of byte offsets,
// for offsets asked in increasing order.
class LineColumns {
public:
    LineColumns() = default;
    explicit LineColumns(const std::string &text) : text_(&text) {}
    void At(std::size_t offset, std::size_t &line, std::size_t &column);

private:
    const std::string *text_ = nullptr;
    std::size_t scanned_ = 0, line_ = 1, line_start_ = 0;
};

}  // namespace tool

#endif
