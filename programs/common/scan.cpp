// SPDX-License-Identifier: MIT
// Scanning a text through the library's scanner API.
#include "common/scan.h"

#include <new>
#include <utility>

#include "common/words.h"

namespace formulalex::common {

// The lists are only copied here; Load hands them to the library, since their bytes depend on the
// encoding of the text.
Scanner::Scanner(const ScanSettings &settings)
    : scanner_(formulalex_create()), keywords_{settings.keywords[0], settings.keywords[1]} {
    if (scanner_ == nullptr) throw std::bad_alloc();
}

Scanner::~Scanner() { formulalex_destroy(scanner_); }

// `other` gives up its handle so that one object alone destroys the scanner; it is then fit only
// to be destroyed or assigned to.
Scanner::Scanner(Scanner &&other) noexcept
    : scanner_(other.scanner_),
      keywords_{std::move(other.keywords_[0]), std::move(other.keywords_[1])},
      loaded_(other.loaded_),
      load_failure_(std::move(other.load_failure_)) {
    other.scanner_ = nullptr;
}

// Swapping leaves this object's former scanner with `other`, whose destructor frees it, and makes
// self-assignment harmless.
Scanner &Scanner::operator=(Scanner &&other) noexcept {
    std::swap(scanner_, other.scanner_);
    std::swap(keywords_, other.keywords_);
    std::swap(loaded_, other.loaded_);
    std::swap(load_failure_, other.load_failure_);
    return *this;
}

bool Scanner::Load(Encoding encoding, std::string &failure) {
    if (loaded_ != encoding) {
        // Set before the attempt, so a failure is remembered too: a second GBK text in a row gets
        // the stored message with no new try, while a change of encoding loads both lists again.
        loaded_ = encoding;
        load_failure_.clear();
        for (int set = 0; set < 2 && load_failure_.empty(); ++set) {
            if (formulalex_set_keywords(scanner_, set, KeywordsIn(keywords_[set], encoding).c_str(),
                                        FORMULALEX_WORDS_UPPER_CASED) == 0)
                continue;
            const char *error = formulalex_error(scanner_);
            load_failure_ = error != nullptr ? error : "the keyword lists could not be loaded";
        }
    }
    if (load_failure_.empty()) return true;
    failure = load_failure_;
    return false;
}

bool Scanner::Scan(std::string_view text, int start, const std::function<void(const Token &)> &take,
                   std::string &failure, const ScanShape &shape) {
    if (!Load(shape.encoding, failure)) return false;
    // On every way out the text is let go, the keyword lists stay.
    struct Forget {
        formulalex_scanner *s;
        // Runs after the return value is settled, so the end condition and the error text are read
        // before the reset, and it also runs when `take` throws.
        ~Forget() { formulalex_reset(s); }
    } forget{scanner_};
    if (formulalex_set_text(scanner_, text.data(), text.size()) == 0) {
        // A whole text begun in INITIAL is begun in nothing: so its
        // byte-order mark, if any, is one.
        if (!shape.whole || start != FORMULALEX_INITIAL) formulalex_begin(scanner_, start);
        // A batch at a time: one call into the library for many tokens.
        constexpr std::size_t kBatch = 512;
        unsigned char codes[kBatch];
        std::size_t offsets[kBatch], lengths[kBatch];
        formulalex_place place{};
        // A count of 0 ends the loop whatever the cause; the error check below tells a finished
        // scan from a broken one. With full batches, 1200 tokens come as 512, 512, 176, then 0.
        while (const std::size_t n =
                   formulalex_next_tokens(scanner_, codes, offsets, lengths, kBatch)) {
            for (std::size_t i = 0; i < n; ++i) {
                Token token{offsets[i], lengths[i], codes[i]};
                // kGuess means no places are wanted. When it is set, or the lookup fails, the
                // token keeps its default line and columns.
                if (shape.places != Encoding::kGuess &&
                    formulalex_locate(scanner_, token.offset, static_cast<int>(shape.places),
                                      &place) == 0)
                    token.line = place.line, token.char_column = place.char_column,
                    token.byte_column = place.byte_column;
                take(token);
            }
        }
        if (shape.end_condition != nullptr)
            *shape.end_condition = formulalex_current_condition(scanner_);
    }
    // Tokens already passed to `take` are not withdrawn on failure, so a caller given false may
    // hold part of the scan.
    const char *error = formulalex_error(scanner_);
    if (error == nullptr) return true;
    failure = error;
    return false;
}

bool Scan(std::string_view text, const ScanSettings &settings,
          const std::function<void(const Token &)> &take, std::string &failure) {
    // A scanner made for one call loads the keyword lists each time; for many texts, keep one
    // Scanner and call its Scan.
    Scanner scanner(settings);
    return scanner.Scan(text, settings.start, take, failure);
}

}  // namespace formulalex::common
