// SPDX-License-Identifier: MIT
// The tool's road into the library: its public scanner API.  A scanner
// copies the text once, takes the keyword lists upper-cased (and written
// in the text's encoding) and the start condition from --start, and yields the tokens with their
// offsets; each token is handed on as it comes, and none is kept.
#ifndef FORMULALEX_COMMON_SCAN_H
#define FORMULALEX_COMMON_SCAN_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "formulalex.h"
#include "common/text_encoding.h"

namespace formulalex::common {

struct Token {
    std::size_t offset;
    std::size_t length;
    int code;
    // Where it starts, when the scan was asked for places (ScanShape).
    std::size_t line = 0, char_column = 0, byte_column = 0;
};

// How a text is scanned, besides its start condition.
struct ScanShape {
    // A whole text, from its first byte: a byte-order mark there is one.
    // False for a piece of a longer text (a line after the first), which
    // continues the text before it.
    bool whole = true;
    // Each token's line and columns in this encoding; kGuess: none.
    Encoding places = Encoding::kGuess;
    // Where the start condition ends up after the last token, if wanted.
    int *end_condition = nullptr;
    // The text's encoding (kUtf8 or kGbk): the keyword lists are matched
    // in it, whatever encoding they were given in (KeywordsIn).
    Encoding encoding = Encoding::kUtf8;
};

// clang-tidy 14 names the loop of the implicit copy of the array member
// below __i0 and takes that name for one of ours.
struct ScanSettings {  // NOLINT(bugprone-reserved-identifier)
    // The words of keyword sets 0 and 1 (TOKEN_KEYWORD1 and TOKEN_KEYWORD2),
    // separated by any blanks, matched in any case.
    std::string keywords[2];
    // FORMULALEX_INITIAL, FORMULALEX_IN_STRING or FORMULALEX_IN_COMMENT.
    int start = FORMULALEX_INITIAL;
};

// A scanner with its keyword lists loaded once, for any number of texts:
// loading a long list costs far more than scanning a short text.  They are
// loaded again only for a text in another encoding than the one before.
class Scanner {
public:
    // Throws std::bad_alloc when no scanner can be had.  Lists that cannot
    // be loaded make every scan fail with the library's message.
    explicit Scanner(const ScanSettings &settings);
    ~Scanner();
    Scanner(Scanner &&other) noexcept;
    Scanner &operator=(Scanner &&other) noexcept;
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // As common::Scan below, from the start condition `start`.
    bool Scan(std::string_view text, int start, const std::function<void(const Token &)> &take,
              std::string &failure, const ScanShape &shape = {});

private:
    // The lists in `encoding`, loaded unless they were for the scan before.
    // False, with the library's message in `failure`, when they cannot be.
    bool Load(Encoding encoding, std::string &failure);

    formulalex_scanner *scanner_;
    std::string keywords_[2];             // as given
    Encoding loaded_ = Encoding::kGuess;  // the encoding they were loaded in; kGuess: none yet
    std::string load_failure_;            // why they could not be, if so
};

// Hands each token of `text` to `take`, in order, and returns true when the
// whole text was scanned.  When the library could not finish (memory that
// cannot be had), the tokens before the failure have been handed on and
// `failure` holds the library's message.  What `take` throws passes
// through, and the scanner is freed.
bool Scan(std::string_view text, const ScanSettings &settings,
          const std::function<void(const Token &)> &take, std::string &failure);

}  // namespace formulalex::common

#endif
