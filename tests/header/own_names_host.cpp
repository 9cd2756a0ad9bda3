// SPDX-License-Identifier: MIT
// A C++ host with token names of its own, such as an editor with its own
// TOKEN_END.  Built with FORMULALEX_NO_SHORT_NAMES (and -Wshadow -Werror),
// it reaches the library's codes by their prefixed names while its own keep
// their values, and names the token table's rows by their type.  Built
// without the macro, the names clash (the test header.short_names_clash).
#include <cstdio>
#include <cstring>

enum HostToken { TOKEN_END = 100, TOKEN_NAME, TOKEN_INVALID };

#include "formulalex.h"

static_assert(FORMULALEX_TOKEN_END == 0 && FORMULALEX_TOKEN_NAME == 1 &&
                  FORMULALEX_TOKEN_INVALID == 17,
              "the library's codes");
static_assert(TOKEN_END == 100 && TOKEN_INVALID == 102, "the host's own names");

int main() {
    int failures = 0;
    auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "FAILED: %s\n", what);
        }
    };

    // The row type is not hidden by a function of the same name.
    const formulalex_token_info *row = formulalex_token_row(FORMULALEX_TOKEN_KEYWORD2);
    check(row->code == 11 && std::strcmp(row->name, "TOKEN_KEYWORD2") == 0,
          "the row of FORMULALEX_TOKEN_KEYWORD2");
    check(formulalex_token_row(TOKEN_END)->code == FORMULALEX_TOKEN_INVALID,
          "the host's 100 is no code of the library");
    check(std::strcmp(formulalex_version(), FORMULALEX_VERSION) == 0, "formulalex_version()");

    void *lexer = LexInit();
    SetLexString(lexer, "MA x");
    const int expected[] = {FORMULALEX_TOKEN_NAME, FORMULALEX_TOKEN_SPACE, FORMULALEX_TOKEN_NAME,
                            FORMULALEX_TOKEN_END};
    for (int code : expected) check(YYLex(lexer) == code, "the tokens of MA x");
    LexUninit(lexer);

    std::printf("C++ host with its own TOKEN_END: %d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
