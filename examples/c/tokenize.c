/* SPDX-License-Identifier: MIT */
/* Prints the tokens of a formula, one per line. */
#include <stdio.h>

#include "formulalex.h"

int main(int argc, char **argv) {
    const char *formula = argc > 1 ? argv[1] : "MA5:=MA(CLOSE,5); {five days}";
    void *lexer = LexInit();
    SetLexString(lexer, formula);
    for (int code; (code = YYLex(lexer)) != TOKEN_END;)
        printf("%-18s '%.*s'\n", formulalex_token_name(code), YYLeng(lexer), YYText(lexer));
    LexUninit(lexer);
    return 0;
}
