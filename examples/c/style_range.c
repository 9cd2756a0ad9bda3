/* SPDX-License-Identifier: MIT */
/* Plays the editor for Lex: holds a document, hands Lex its text and keeps
   the style Lex gives each byte.  On Linux the library finds the editor's
   scintilla_send_message in the process by name, so the program defines it
   and exports it (link with -rdynamic; CMake: ENABLE_EXPORTS). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "formulalex.h"

struct document {
    const char *text;
    unsigned char styles[256];
    size_t position;
};
struct text_range {
    long first, last;
    char *text;
};

intptr_t scintilla_send_message(void *window, unsigned int message, uintptr_t wparam,
                                intptr_t lparam) {
    struct document *doc = window;
    if (message == 2162) { /* SCI_GETTEXTRANGE: the bytes of [first, last) */
        struct text_range *range = (struct text_range *)lparam;
        memcpy(range->text, doc->text + range->first, (size_t)(range->last - range->first));
        range->text[range->last - range->first] = '\0';
    } else if (message == 2032) { /* SCI_STARTSTYLING: position, mask 31 */
        doc->position = wparam;
    } else if (message == 2033) { /* SCI_SETSTYLING: length, style */
        memset(doc->styles + doc->position, (int)lparam, wparam);
        doc->position += wparam;
    }
    return 0;
}

int main(void) {
    struct document doc = {"MA5:=MA(CLOSE,5);STICKLINE(C>O,O,C,1,0);", {0}, 0};
    char functions[] = "MA CLOSE", drawing[] = "STICKLINE";
    char *words[] = {functions, drawing};
    const int length = (int)strlen(doc.text);
    Lex(0, 0, length, TOKEN_NAME, words, &doc, NULL);
    for (int start = 0, end; start < length; start = end) { /* one line per run of a style */
        for (end = start + 1; end < length && doc.styles[end] == doc.styles[start];) ++end;
        printf("%-18s '%.*s'\n", formulalex_token_name(doc.styles[start]), end - start,
               doc.text + start);
    }
    return 0;
}
