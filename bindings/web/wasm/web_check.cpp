// SPDX-License-Identifier: MIT
// The problem finder of the command-line tool's --check, for the JavaScript
// package: the same finder, the same wording, lines and columns.  Each
// problem is one record of the result text:
//   offset \t length \t line \t byte_column \t char_column \t note \t message \n
// (the message is in readable form, so it holds no tab or line feed).
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/problems.h"
#include "common/text_encoding.h"
#include "formulalex.h"

namespace {

using formulalex::common::Encoding;
using formulalex::common::Problem;

std::string result;  // the records of the last check

void AppendNumber(std::size_t value) {
    char digits[24];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) result += digits[--n];
    result += '\t';
}

}  // namespace

extern "C" {

// Finds the problems of `length` bytes of `text`, read in `encoding` (0 as
// the tool guesses, 1 UTF-8, 2 GBK) from start condition `start`.  The text
// ends at its first NUL byte, as the tool reads a file.  Returns the records,
// their length in `records_length`.  When the scan fails (memory that
// cannot be had) the one record is the library's message, with note 2.
__attribute__((visibility("default"))) const char *formulalex_web_check(
    const char *text, std::size_t length, int start, int encoding, std::size_t *records_length) {
    result.clear();
    const void *nul = length != 0 ? std::memchr(text, '\0', length) : nullptr;
    const std::size_t nul_offset =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char *>(nul) - text) : length;
    const std::string bytes(text, nul_offset);
    const Encoding chosen = encoding == 1   ? Encoding::kUtf8
                            : encoding == 2 ? Encoding::kGbk
                                            : formulalex::common::GuessEncoding(bytes);

    formulalex::common::LineColumns positions(bytes, chosen);
    formulalex::common::ProblemFinder finder(start, chosen);
    const auto report = [&](const Problem &p) {
        std::size_t line, byte_column, char_column;
        positions.At(p.offset, line, byte_column, char_column);
        AppendNumber(p.offset);
        AppendNumber(p.length);
        AppendNumber(line);
        AppendNumber(byte_column);
        AppendNumber(char_column);
        AppendNumber(p.note ? 1 : 0);
        result += formulalex::common::ProblemMessage(p, bytes, chosen);
        result += '\n';
    };

    formulalex_scanner *scanner = formulalex_create();
    const char *failure = "out of memory";
    if (scanner != nullptr && formulalex_set_text(scanner, bytes.data(), bytes.size()) == 0) {
        formulalex_begin(scanner, start);
        formulalex::common::Token token{};
        while ((token.code = formulalex_next(scanner, &token.offset, &token.length)) != TOKEN_END)
            finder.Take(bytes, token, report);
        failure = formulalex_error(scanner);
    }
    if (failure == nullptr) {
        finder.Finish(bytes.size(), report);
        if (nul != nullptr) report(formulalex::common::NulProblem(nul_offset));
    } else {
        result = "0\t0\t1\t1\t1\t2\t";
        result += failure;
        result += '\n';
    }
    formulalex_destroy(scanner);
    *records_length = result.size();
    return result.data();
}

// The module's heap, for the texts and arrays that JavaScript hands over:
// null when memory cannot be had.
__attribute__((visibility("default"))) void *formulalex_web_alloc(std::size_t size) {
    return std::malloc(size != 0 ? size : 1);
}

__attribute__((visibility("default"))) void formulalex_web_free(void *block) { std::free(block); }

}  // extern "C"
