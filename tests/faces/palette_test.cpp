// SPDX-License-Identifier: MIT
// The tool shows every token code as the library's style table says: the
// HTML page's class rules on a light and on a dark page, and the terminal
// colours of the token list.  (SciTE's styles are written from the same
// table, and the test scite_styles_up_to_date holds them to it; the server,
// the Python and the web packages check their own.)
#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "formulalex.h"

namespace {

std::string Output(const std::string &command) {
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

using Declarations = std::map<std::string, std::string>;

// The declarations of `.CLASS{...}` in a style sheet, from `from` on.
Declarations RuleOf(const std::string &css, const std::string &css_class, std::size_t from) {
    Declarations found;
    const std::size_t at = css.find("\n." + css_class + "{", from);
    if (at == std::string::npos) return found;
    const std::size_t open = css.find('{', at), close = css.find('}', open);
    const std::string body = css.substr(open + 1, close - open - 1);
    const std::regex declaration("([a-z-]+):([^;]+)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), declaration);
         it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = (*it)[2];
    return found;
}

// What the table says a class's rule holds.
Declarations Wanted(const char *colour, const char *background, const char *font) {
    Declarations wanted = {{"color", colour}};
    if (*background != '\0') wanted["background"] = background;
    if (std::string(font).find("bold") != std::string::npos) wanted["font-weight"] = "bold";
    if (std::string(font).find("italic") != std::string::npos) wanted["font-style"] = "italic";
    return wanted;
}

TEST(Palette, TheHtmlPageTakesTheTableColours) {
    const std::string page =
        Output(std::string(FORMULALEX_TOOL) + " --format html '" + FORMULALEX_PALETTE_INPUT + "'");
    const std::size_t dark = page.find("@media (prefers-color-scheme: dark)");
    ASSERT_NE(dark, std::string::npos);
    for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style &s = *formulalex_token_style(code);
        SCOPED_TRACE(s.name);
        const Declarations light = RuleOf(page.substr(0, dark), s.css_class, 0);
        EXPECT_EQ(light, Wanted(s.light, s.light_background, s.font));
        EXPECT_EQ(RuleOf(page, s.css_class, dark), Wanted(s.dark, s.dark_background, s.font));
        EXPECT_NE(page.find(std::string("<span class=\"") + s.css_class + "\">"), std::string::npos)
            << "the input holds every kind, each in a span of its class";
    }
    // The page itself: the colours of text not yet styled.
    const formulalex_style &plain = *formulalex_token_style(TOKEN_END);
    EXPECT_NE(
        page.find(std::string("color:") + plain.light + ";background:" + plain.light_background),
        std::string::npos);
    EXPECT_NE(page.find(std::string("color:") + plain.dark + ";background:" + plain.dark_background,
                        dark),
              std::string::npos);
}

TEST(Palette, TheTokenListTakesTheTableTerminalColours) {
    const std::string list =
        Output(std::string(FORMULALEX_TOOL) + " --color always '" + FORMULALEX_PALETTE_INPUT + "'");
    const std::regex line("[0-9]+\t[0-9]+\t(\x1B\\[([0-9;]+)m)?(TOKEN_[A-Z0-9_]+)\t");
    int seen = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), line);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[3];
        for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
            if (name != formulalex_token_name(code)) continue;
            EXPECT_EQ((*it)[2].str(), formulalex_token_style(code)->ansi) << name;
        }
        ++seen;
    }
    EXPECT_GT(seen, FORMULALEX_TOKEN_COUNT);
}

}  // namespace
