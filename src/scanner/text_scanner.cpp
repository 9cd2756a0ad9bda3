// SPDX-License-Identifier: MIT
// A scanner over a counted text with NUL bytes: stretches between NULs are
// scanned in place by a scanner of their own, which borrows the keyword sets.
#include "scanner/text_scanner.h"

#include <cstring>
#include <new>
#include <utility>

namespace formulalex {

int TextScanner::StretchScanner::ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) {
    const std::size_t count =
        left_ < static_cast<std::size_t>(max) ? left_ : static_cast<std::size_t>(max);
    std::memcpy(dest, bytes_, count);
    bytes_ += count;
    left_ -= count;
    *count_out = static_cast<std::int32_t>(count);
    return *count_out;
}

bool TextScanner::SetText(const char *text, std::size_t length) {
    Reset();
    try {
        if (text != nullptr) text_.assign(text, length);
    } catch (const std::bad_alloc &) {
        Fail(ScanFailure::kTextMemory);
        return false;
    }
    return true;
}

void TextScanner::TakeText(std::string &&text) {
    Reset();
    text_ = std::move(text);
}

bool TextScanner::SetKeywords(int set, const char *list, WordListRule rule) {
    if (set != 0 && set != 1) return false;
    try {
        // The sets are lent to the stretch being scanned: take them back
        // first, so that the new words are the ones looked up from now on.
        if (stretch_) stretch_->SwapKeywordSets(keywords_);
        if (list == nullptr) keywords_[set].Clear();
        LoadWordList(keywords_[set], list, rule);
        if (stretch_) stretch_->SwapKeywordSets(keywords_);
    } catch (const std::bad_alloc &) {
        if (stretch_) stretch_->SwapKeywordSets(keywords_);
        Fail(ScanFailure::kKeywordMemory);
        return false;
    }
    return true;
}

void TextScanner::Begin(StartCondition condition) {
    if (stretch_) stretch_->Begin(condition);
    else condition_ = condition;
}

StartCondition TextScanner::Condition() const {
    return stretch_ ? stretch_->Condition() : condition_;
}

void TextScanner::Reset() {
    EndStretch();
    std::string().swap(text_);
    position_ = stretch_end_ = 0;
    condition_ = INITIAL;
    failure_.reset();
}

void TextScanner::EndStretch() {
    if (!stretch_) return;
    condition_ = stretch_->Condition();
    stretch_->SwapKeywordSets(keywords_);
    stretch_.reset();
}

TokenSpan TextScanner::Fail(ScanFailure failure) {
    EndStretch();
    if (!failure_) failure_ = failure;
    std::string().swap(text_);
    position_ = stretch_end_ = 0;
    return TokenSpan{TOKEN_END, 0, 0};
}

TokenSpan TextScanner::Next() {
    if (failure_) return TokenSpan{TOKEN_END, 0, 0};
    for (;;) {
        if (stretch_) {
            const int code = stretch_->YYLex();
            if (code != TOKEN_END) {
                const TokenSpan token{code, position_, static_cast<std::size_t>(stretch_->yyleng)};
                position_ += token.length;
                return token;
            }
            if (const std::optional<ScanFailure> failure = stretch_->FailedBy())
                return Fail(*failure);
            EndStretch();
            position_ = stretch_end_;
        }
        if (position_ >= text_.size()) return TokenSpan{TOKEN_END, text_.size(), 0};
        if (text_[position_] == '\0') return TokenSpan{TOKEN_INVALID, position_++, 1};
        const void *nul = std::memchr(text_.data() + position_, '\0', text_.size() - position_);
        stretch_end_ =
            nul == nullptr
                ? text_.size()
                : static_cast<std::size_t>(static_cast<const char *>(nul) - text_.data());
        stretch_.emplace(text_.data() + position_, stretch_end_ - position_);
        stretch_->SwapKeywordSets(keywords_);
        stretch_->Begin(condition_);
    }
}

std::size_t TextScanner::NextTokens(unsigned char *codes, std::size_t *offsets,
                                    std::size_t *lengths, std::size_t capacity) {
    std::size_t n = 0;
    for (; n < capacity; ++n) {
        const TokenSpan token = Next();
        if (token.code == TOKEN_END) break;
        codes[n] = static_cast<unsigned char>(token.code);
        if (offsets != nullptr) offsets[n] = token.offset;
        if (lengths != nullptr) lengths[n] = token.length;
    }
    return n;
}

}  // namespace formulalex
