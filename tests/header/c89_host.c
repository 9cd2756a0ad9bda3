/* SPDX-License-Identifier: MIT */
/* A C89 host of the public header, built with -std=c89 -pedantic -Werror and
   the usual warnings: it uses the short and the prefixed token names, the
   token table, the version and the tokenizer entry points.  Prints each
   failed check and exits with status 1 when any failed. */
#include <stdio.h>
#include <string.h>

#include "formulalex.h"

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        ++failures;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

/* Both names of every code, its value and its row agree. */
#define CHECK_ROW(name_, value_, style_, tags_, description_, class_) \
    check(name_ == FORMULALEX_##name_ && name_ == (value_) &&         \
              formulalex_token_row(value_)->code == (value_) &&       \
              strcmp(formulalex_token_name(value_), #name_) == 0,     \
          #name_);

int main(void) {
    static const int expected[] = {FORMULALEX_TOKEN_NAME, FORMULALEX_TOKEN_OPERATOR,
                                   FORMULALEX_TOKEN_NUMBER, TOKEN_OPERATOR};
    const size_t count = sizeof expected / sizeof expected[0];
    size_t n = 0;
    void *lexer;
    int code;

    FORMULALEX_TOKEN_TABLE(CHECK_ROW)
    check(formulalex_token_row(-1) == formulalex_token_row(FORMULALEX_TOKEN_INVALID) &&
              formulalex_token_row(FORMULALEX_TOKEN_COUNT)->code == TOKEN_INVALID,
          "a value that is no code has the row of TOKEN_INVALID");
    check(strcmp(formulalex_token_name(FORMULALEX_TOKEN_COUNT), "?") == 0, "no name for 18");
    check(strcmp(formulalex_version(), FORMULALEX_VERSION) == 0, "formulalex_version()");

    lexer = LexInit();
    SetLexString(lexer, "MA5:=1;");
    while ((code = YYLex(lexer)) != FORMULALEX_TOKEN_END && n <= count) {
        check(n < count && code == expected[n], "the tokens of MA5:=1;");
        ++n;
    }
    check(n == count, "four tokens");
    LexUninit(lexer);

    printf("C89 host: %d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
