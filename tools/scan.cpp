// SPDX-License-Identifier: MIT
// Scanning a text through the library's scanner API.
#include "scan.h"

#include <memory>
#include <new>

namespace tool {

namespace {

struct Destroy {
    void operator()(formulalex_scanner *scanner) const { formulalex_destroy(scanner); }
};

}  // namespace

// Tokens go to `take` as they are found, so some may have been delivered before a false return.
bool Scan(std::string_view text, const ScanSettings &settings, const std::function<void(const Token &)> &take,
          std::string &failure) {
    const std::unique_ptr<formulalex_scanner, Destroy> scanner(formulalex_create());
    if (scanner == nullptr) throw std::bad_alloc();
    formulalex_scanner *s = scanner.get();
    bool loaded = true;
    // Stops at the first list refused, and the text is then not loaded either.
    for (int set = 0; set < 2 && loaded; ++set)
        loaded = formulalex_set_keywords(s, set, settings.keywords[set].c_str(), FORMULALEX_WORDS_UPPER_CASED) == 0;
    if (loaded && formulalex_set_text(s, text.data(), text.size()) == 0) {
        formulalex_begin(s, settings.start);
        Token token;
        while ((token.code = formulalex_next(s, &token.offset, &token.length)) != TOKEN_END) take(token);
    }
    // Asked on every path, so a failed load and an error left by the scan are both reported here.
    const char *error = formulalex_error(s);
    if (error == nullptr) return true;
    failure = error;
    return false;
}

}  // namespace tool
