// SPDX-License-Identifier: MIT
// --format html: one self-contained page (inline CSS, no scripts), each
// file's text in a <pre> with one span per token, classed by token kind,
// and a legend.  Every byte of the input reaches the page only as decoded,
// escaped text: markup characters become character references, control
// characters become visible control pictures, direction controls their code
// point, and undecodable bytes U+FFFD, so the page stays well-formed and
// shows the text in its order whatever the input holds.
#include <cstdio>
#include <string>

#include "cli/formatter.h"
#include "formulalex.h"
#include "cli/token_styles.h"

namespace formulalex::cli {

namespace {

void AppendEscaped(std::string &out, char32_t cp) {
    switch (cp) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    case '\t':
    case '\n': out += static_cast<char>(cp); return;
    default: break;
    }
    // Direction controls would reorder the text around them on screen:
    // they are shown as their code point instead.
    if (common::IsDirectionControl(cp)) {
        char name[16];
        std::snprintf(name, sizeof name, "&lt;U+%04X&gt;", static_cast<unsigned>(cp));
        out += name;
        return;
    }
    if (cp < 0x20) cp = 0x2400 + cp;   // control pictures: U+2401 for 0x01 ...
    else if (cp == 0x7F) cp = 0x2421;  // DEL
    else if ((cp >= 0x80 && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
             (cp & 0xFFFE) == 0xFFFE)
        cp = common::kReplacement;  // C1 controls and noncharacters are not HTML text
    common::AppendUtf8(out, cp);
}

// Text of the program's own (names, the legend) as page text, read as UTF-8.
void AppendText(std::string &out, const std::string &text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        i += common::DecodeChar(text.data() + i, text.size() - i, common::Encoding::kUtf8, cp);
        AppendEscaped(out, cp == '\r' ? 0x240D : cp);
    }
}

// One rule per token class, its declarations the style's `css` or `dark_css`.
void AppendClassRules(std::string &out, std::string TokenStyle::*declarations) {
    for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
        out += "." + CssClass(code) + "{" + StyleOf(code).*declarations + "}\n";
}

// Fonts for Chinese names after the generic family, for a system whose
// generic font has no CJK glyphs: the fonts of the usual Linux packages.
constexpr char kCjkFonts[] = "\"Noto Sans CJK SC\",\"WenQuanYi Zen Hei\",\"WenQuanYi Micro Hei\"";

class HtmlPage : public Formatter {
public:
    HtmlPage(std::FILE *out, const std::vector<std::string> &names) : out_(out) {
        for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code)
            span_[code] = "<span class=\"" + CssClass(code) + "\">";
        page_ = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
        AppendText(page_, names.size() == 1 ? names[0] + " - formulalex" : "formulalex");
        page_ += "</title>\n<style>\nbody{font-family:sans-serif,";
        page_ += kCjkFonts;
        // The page's own text and background: the table's for text not yet
        // styled (TOKEN_END), on each theme.
        const formulalex_style *plain = formulalex_token_style(TOKEN_END);
        page_ += std::string(";margin:1.5em;color:") + plain->light +
                 ";background:" + plain->light_background + "}\n";
        page_ +=
            "h2{font-size:1.1em;margin:1.2em 0 .3em}\n"
            ".about{color:#57606a;margin:.2em 0 .6em}\n"
            "pre.formula{font-family:monospace,\"Noto Sans Mono CJK SC\",\"WenQuanYi Zen Hei "
            "Mono\",";
        page_ += kCjkFonts;
        page_ +=
            ";font-size:15px;line-height:1.5;tab-size:4;border:1px solid #d0d7de;"
            "border-radius:6px;padding:.8em 1em;overflow-x:auto;background:" +
            std::string(plain->light_background) +
            "}\n"
            "table.legend{border-collapse:collapse;font-size:14px}\n"
            "table.legend td{padding:.15em .8em;border-bottom:1px solid #eaeef2}\n"
            "table.legend td.count{text-align:right;color:#57606a}\n";
        AppendClassRules(page_, &TokenStyle::css);
        // The line feed that ends an open string shows a mark, drawn by the
        // style sheet so that it is no part of the page's text.
        page_ += "." + CssClass(TOKEN_STRING_EOL) + "::before{content:\"\\21B5\"}\n";
        page_ +=
            "@media (prefers-color-scheme: dark){\n"
            "body{color:" +
            std::string(plain->dark) + ";background:" + plain->dark_background +
            "}\n"
            ".about,table.legend td.count{color:#9198a1}\n"
            "pre.formula{border-color:#3d444d;background:" +
            std::string(plain->dark_background) +
            "}\n"
            "table.legend td{border-bottom-color:#3d444d}\n";
        AppendClassRules(page_, &TokenStyle::dark_css);
        page_ += "}\n</style>\n</head>\n<body>\n<h1>formulalex</h1>\n";
        Flush();
    }

    bool NeedsCounts() const override { return true; }

    void Begin(const Input &input) override {
        page_ += "<section>\n<h2>";
        AppendText(page_, input.name);
        page_ += "</h2>\n<p class=\"about\">" + std::to_string(input.text.size()) +
                 " bytes read as " + common::EncodingName(input.encoding) +
                 (input.encoding_guessed ? " (guessed)" : "") +
                 (input.byte_order_mark ? ", a byte-order mark first" : "") + ", " +
                 std::to_string(input.counts.total) + " tokens";
        page_ += ".</p>\n<pre class=\"formula\">";
    }

    // The token's bytes as page text.  A carriage return before a line
    // feed is left out, since the line feed breaks the line; a lone one
    // breaks the line itself, as it does in the editor.
    void AddToken(const Input &input, const common::Token &token) override {
        page_ += span_[TokenCounts::Kind(token.code)];
        const char *text = input.text.data();
        const std::size_t end = token.offset + token.length;
        for (std::size_t i = token.offset; i < end;) {
            char32_t cp;
            const std::size_t at = i;
            i += common::DecodeChar(text + i, end - i, input.encoding, cp);
            if (cp != '\r') AppendEscaped(page_, cp);
            else if (at + 1 >= input.text.size() || text[at + 1] != '\n') page_ += '\n';
            if (page_.size() >= kFlushAt) Flush();
        }
        page_ += "</span>";
    }

    void Finish(const Input &input) override {
        for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code)
            counts_[code] += input.counts.of[code];
        page_ += "</pre>\n</section>\n";
        Flush();
    }

    void End() override {
        page_ += "<h2>Token kinds</h2>\n<table class=\"legend\">\n";
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code) {
            page_ += "<tr><td>" + span_[code] + formulalex_token_name(code) + "</span></td><td>";
            AppendText(page_, StyleOf(code).description);
            page_ += "</td><td class=\"count\">" + std::to_string(counts_[code]) + "</td></tr>\n";
        }
        page_ += "</table>\n</body>\n</html>\n";
        Flush();
    }

private:
    static constexpr std::size_t kFlushAt = 65536;

    void Flush() {
        std::fwrite(page_.data(), 1, page_.size(), out_);
        page_.clear();
    }

    std::FILE *out_;
    std::string page_;  // what is not yet written, at most about kFlushAt bytes
    std::string span_[FORMULALEX_TOKEN_COUNT];
    std::size_t counts_[FORMULALEX_TOKEN_COUNT] = {};
};

}  // namespace

std::unique_ptr<Formatter> MakeHtmlPage(std::FILE *out, const std::vector<std::string> &names) {
    return std::make_unique<HtmlPage>(out, names);
}

}  // namespace formulalex::cli
