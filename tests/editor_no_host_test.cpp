// SPDX-License-Identifier: MIT
// In a process without scintilla_send_message (a host linked without
// -rdynamic) there is no editor to talk to: Lex must neither crash nor
// touch what its window argument points at, and GetLexerStatusText says
// why nothing was styled.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "formulalex.h"

TEST(LexWithoutEditor, DoesNothingAndTheStatusSaysWhy) {
    ASSERT_EQ(dlsym(RTLD_DEFAULT, "scintilla_send_message"), nullptr);
    char status[200];
    GetLexerStatusText(0, status, sizeof status);
    EXPECT_STREQ(status, "") << "nothing to report before a Lex call";
    unsigned char window[64];
    std::memset(window, 0xA5, sizeof window);
    char *words[2] = {const_cast<char *>("MA"), nullptr};
    Lex(0, 0, 10, 0, words, window, nullptr);
    Lex(0, 0, 10, TOKEN_COMMENT, words, window, nullptr);
    for (unsigned char b : window) ASSERT_EQ(b, 0xA5);
    GetLexerStatusText(0, status, sizeof status);
    EXPECT_STREQ(status,
                 "no editor: the host process exports no scintilla_send_message (link it with "
                 "-rdynamic), so Lex styled nothing");
    char cut[9];
    GetLexerStatusText(3, cut, sizeof cut);
    EXPECT_EQ(std::string(cut), "no edito") << "cut to fit, for any lexer index";
}
