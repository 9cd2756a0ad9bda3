// SPDX-License-Identifier: MIT
// A scanner over a counted text that may hold NUL bytes, as editors and
// files hold them: each NUL is a one-byte TOKEN_INVALID token, and scanning
// goes on after it in the start condition reached before it.  Tokens come
// with their offsets.  The text is held once; the keyword sets are loaded
// once and shared with the scan of each NUL-free stretch.
//
// Failures end the scan, never the process: a fatal error of the engine or
// memory that cannot be had makes Next answer TOKEN_END from then on, and
// FailedBy and Failure tell which failure it was.
#ifndef FORMULALEX_SCANNER_TEXT_SCANNER_H
#define FORMULALEX_SCANNER_TEXT_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "keywords/word_list.h"
#include "scanner/scanner.h"
#include "text/line_columns.h"

namespace formulalex {

struct TokenSpan {
    int code;
    std::size_t offset;  // bytes from the start of the text
    std::size_t length;  // bytes; 0 only for TOKEN_END
};

class TextScanner {
public:
    // Makes the `length` bytes at `text` the text, copied, and starts over
    // at its first byte in INITIAL (the keyword sets stay).  False, with the
    // scan ended, when the copy cannot be had.
    bool SetText(const char *text, std::size_t length);

    // As SetText, taking the string itself: no copy is made when it has room
    // for one byte more.  False, with the scan ended, when memory runs out.
    bool TakeText(std::string &&text);

    // Loads keyword set `set` (0 or 1) from `list` under `rule`; a null list
    // empties the set.  The words are looked up from the next token on.
    // Says whether the set changed (KeywordSet::Load); REFUSED for any other
    // set number, a list longer than kMaxWordList (the set is then empty)
    // or memory that runs out (the set stays), and the last two end the
    // scan.
    LoadResult SetKeywords(int set, const char *list, WordListRule rule);

    // The next token is scanned in `condition`.  Before the first token,
    // this also says that the text continues another, so that a byte-order
    // mark at its start is text (otherwise the mark is a TOKEN_SPACE token).
    void Begin(StartCondition condition);

    // Forgets the text, the position, the start condition and any failure;
    // the keyword sets stay.
    void Reset();

    // The next token.  At the end of the text (and after a failure) the code
    // is TOKEN_END, the offset the text's length (0 after a failure) and the
    // length 0, on every call.
    TokenSpan Next();

    // The next tokens, up to `capacity`, as Next would give them one by one:
    // codes[i], offsets[i] and lengths[i] (either of the last two may be
    // null).  The count written; 0 at the end and after a failure.
    std::size_t NextTokens(unsigned char *codes, std::size_t *offsets, std::size_t *lengths,
                           std::size_t capacity);

    StartCondition Condition() const;

    // The line and columns of `offset` in the text, read in `encoding`
    // (LineColumns); offsets past the end are the end.  A byte-order mark
    // that the scan has given as a token is left out of the first line's
    // columns.  Offsets asked in increasing order cost one walk in all.
    LineColumns::Place Place(std::size_t offset, Encoding encoding);
    // Where the first line's columns begin: after a byte-order mark that the
    // scan has given as a token, else at 0.  A failure leaves it as it was.
    std::size_t FirstLineStart() const { return marked_ ? kByteOrderMarkLength : 0; }
    std::optional<ScanFailure> FailedBy() const { return failure_; }
    const char *Failure() const { return failure_ ? MessageOf(*failure_) : nullptr; }

private:
    // The bytes of the text: text_ holds them and a NUL after them, so that
    // every stretch ends at a NUL (the first end marker of its scan) with a
    // readable byte after it.
    std::size_t Length() const { return text_.empty() ? 0 : text_.size() - 1; }

    void EndStretch();
    TokenSpan Fail(ScanFailure failure);
    void ShareKeywordSets();  // with the stretch being scanned

    std::string text_;                       // the bytes, then a NUL (none for the empty text)
    std::size_t position_ = 0;               // where the next token starts
    std::size_t stretch_end_ = 0;            // the NUL or the end after the current stretch
    std::optional<InPlaceScanner> stretch_;  // scans one NUL-free stretch where it lies
    StartCondition condition_ = INITIAL;     // while no stretch is being scanned
    bool whole_ = true;                      // the text begins a document: no Begin yet
    bool marked_ = false;                    // its byte-order mark came as a token
    std::optional<LineColumns> places_;      // for Place: the walk so far
    Encoding places_encoding_ = Encoding::kUtf8;
    // Made on the first SetKeywords of each set, and changed in place by
    // later ones: only the stretch shares them, and the new words are meant
    // for it too.
    std::shared_ptr<KeywordSet> keywords_[2];
    std::optional<ScanFailure> failure_;
};

}  // namespace formulalex

#endif
