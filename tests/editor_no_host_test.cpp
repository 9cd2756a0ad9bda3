// SPDX-License-Identifier: MIT
// In a process without scintilla_send_message there is no editor to talk
// to: Lex must neither crash nor touch what its window argument points at.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "formulalex.h"

TEST(LexWithoutEditor, DoesNothing) {
    ASSERT_EQ(dlsym(RTLD_DEFAULT, "scintilla_send_message"), nullptr);
    unsigned char window[64];
    std::memset(window, 0xA5, sizeof window);
    char *words[2] = {const_cast<char *>("MA"), nullptr};
    Lex(0, 0, 10, 0, words, window, nullptr);
    Lex(0, 0, 10, TOKEN_COMMENT, words, window, nullptr);
    for (unsigned char b : window) ASSERT_EQ(b, 0xA5);
}
