// SPDX-License-Identifier: MIT
// A scanner over a counted text with NUL bytes: stretches between NULs are
// scanned in place by a scanner of their own, which shares the keyword sets.
#include "scanner/text_scanner.h"

#include <cstring>
#include <new>
#include <utility>

namespace formulalex {

bool TextScanner::SetText(const char *text, std::size_t length) {
    // Frees the old text_ before the copy is made, so `text` must not point into it.
    Reset();
    // A length past what a string holds is memory that cannot be had.
    if (text != nullptr && length >= text_.max_size()) {
        Fail(ScanFailure::kTextMemory);
        return false;
    }
    try {
        // A null or empty text leaves text_ empty, without the closing NUL, and Length() then
        // answers 0. Two bytes make text_ three bytes long and Length() 2.
        if (text != nullptr && length != 0) {
            text_.reserve(length + 1);
            text_.assign(text, length);
            text_.push_back('\0');
        }
    } catch (...) {
        Fail(ScanFailure::kTextMemory);
        return false;
    }
    return true;
}

bool TextScanner::TakeText(std::string &&text) {
    Reset();
    try {
        // The NUL goes on before the move, so if memory runs out text_ is still the empty string
        // Reset left.
        if (!text.empty()) text.push_back('\0');
    } catch (...) {
        Fail(ScanFailure::kTextMemory);
        return false;
    }
    text_ = std::move(text);
    return true;
}

LoadResult TextScanner::SetKeywords(int set, const char *list, WordListRule rule) {
    if (set != 0 && set != 1) return LoadResult::REFUSED;
    try {
        if (keywords_[set] == nullptr) keywords_[set] = std::make_shared<KeywordSet>();
        const LoadResult result = LoadWordList(*keywords_[set], list == nullptr ? "" : list, rule);
        if (result == LoadResult::REFUSED) Fail(ScanFailure::kKeywordListTooLong);
        else ShareKeywordSets();  // whether the stretch looks names up at all
        return result;
    } catch (...) {
        Fail(ScanFailure::kKeywordMemory);
        return LoadResult::REFUSED;
    }
}

void TextScanner::ShareKeywordSets() {
    // Without a stretch nothing is lost: Next shares the sets with each stretch it opens.
    if (stretch_)
        stretch_->ShareKeywordSets(SharedKeywordSet(keywords_[0]), SharedKeywordSet(keywords_[1]));
}

void TextScanner::Begin(StartCondition condition) {
    // While a stretch lives, its own condition counts and condition_ is stale; EndStretch copies
    // it back.
    if (stretch_) stretch_->Begin(condition);
    else condition_ = condition;
    whole_ = false;
}

StartCondition TextScanner::Condition() const {
    return stretch_ ? stretch_->Condition() : condition_;
}

void TextScanner::Reset() {
    // Must come first: the stretch scans inside text_, and ending it writes condition_, which is
    // set to INITIAL below.
    EndStretch();
    // The swap gives the memory back, where clear() could keep the capacity.
    std::string().swap(text_);
    position_ = stretch_end_ = 0;
    condition_ = INITIAL;
    whole_ = true;
    marked_ = false;
    places_.reset();
    failure_.reset();
}

LineColumns::Place TextScanner::Place(std::size_t offset, Encoding encoding) {
    if (!places_ || places_encoding_ != encoding)
        places_.emplace(text_.data(), Length(), encoding, FirstLineStart());
    places_encoding_ = encoding;
    return places_->At(offset);
}

void TextScanner::EndStretch() {
    if (!stretch_) return;
    condition_ = stretch_->Condition();
    stretch_.reset();
}

TokenSpan TextScanner::Fail(ScanFailure failure) {
    EndStretch();
    // The first failure is kept until Reset.
    if (!failure_) failure_ = failure;
    places_.reset();
    std::string().swap(text_);
    position_ = stretch_end_ = 0;
    return TokenSpan{TOKEN_END, 0, 0};
}

// Each turn yields a token, or closes a finished stretch, or opens the next one. For the three
// bytes a, NUL, b, the stretches are [0,1) and [2,3), with a TOKEN_INVALID at offset 1 between
// them and TOKEN_END at offset 3.
TokenSpan TextScanner::Next() {
    if (failure_) return TokenSpan{TOKEN_END, 0, 0};
    for (;;) {
        if (stretch_) {
            const int code = stretch_->YYLex();
            if (code != TOKEN_END) {
                const TokenSpan token{code, position_, static_cast<std::size_t>(stretch_->yyleng)};
                if (position_ == 0 && code == TOKEN_SPACE && token.length == kByteOrderMarkLength) {
                    marked_ = true;
                    places_.reset();  // its columns count from after the mark
                }
                position_ += token.length;
                return token;
            }
            // TOKEN_END from the stretch means its end or a failure; ask before EndStretch
            // destroys the answer.
            if (const std::optional<ScanFailure> failure = stretch_->FailedBy())
                return Fail(*failure);
            EndStretch();
            position_ = stretch_end_;
        }
        const std::size_t length = Length();
        if (position_ >= length) return TokenSpan{TOKEN_END, length, 0};
        if (text_[position_] == '\0') return TokenSpan{TOKEN_INVALID, position_++, 1};
        // The NUL at the end of text_ stops the search at the latest.
        char *const begin = &text_[position_];
        char *const nul = begin + std::strlen(begin);
        stretch_end_ = static_cast<std::size_t>(nul - text_.data());
        stretch_.emplace();
        // Only a stretch at offset 0 qualifies; after a leading NUL the first stretch starts at 1
        // or later.
        if (position_ == 0 && whole_) stretch_->MarkAtStart();
        stretch_->ScanBytes(begin, nul);
        ShareKeywordSets();
        // Carries the condition over the NUL, so a construct left open before it goes on after it.
        stretch_->Begin(condition_);
    }
}

std::size_t TextScanner::NextTokens(unsigned char *codes, std::size_t *offsets,
                                    std::size_t *lengths, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && !failure_) {
        if (!stretch_) {
            // Between stretches (a NUL, the end, the start of a stretch and
            // its first token), one token as Next gives it.
            const TokenSpan token = Next();
            if (token.code == TOKEN_END) break;
            // Fits a byte: the token table is asserted to have at most 32 codes, from 0.
            codes[n] = static_cast<unsigned char>(token.code);
            if (offsets != nullptr) offsets[n] = token.offset;
            if (lengths != nullptr) lengths[n] = token.length;
            ++n;
            continue;
        }
        // Null arrays are passed on as null, not moved by n, so the stretch can still tell they
        // are absent.
        n += stretch_->ScanTokens(codes + n, offsets != nullptr ? offsets + n : nullptr,
                                  lengths != nullptr ? lengths + n : nullptr, capacity - n,
                                  text_.data());
        if (const std::optional<ScanFailure> failure = stretch_->FailedBy()) {
            // Tokens already written stay counted in n; the next call returns 0.
            Fail(*failure);
            break;
        }
        // The bulk scan does not move position_, so it is read back here, before a later Next or
        // NextTokens relies on it.
        position_ = static_cast<std::size_t>(stretch_->ScanPosition() - text_.data());
        // A full output leaves the stretch open, even when it is just used up; the next call then
        // finds its end.
        if (n == capacity) break;
        // The stretch has come to its end.
        EndStretch();
        position_ = stretch_end_;
    }
    return n;
}

}  // namespace formulalex
