// --format html: one self-contained page (inline CSS, no scripts), each
// file's text in a <pre> with one span per token, classed by token kind,
// and a legend.  Every byte of the input reaches the page only as decoded,
// escaped text: markup characters become character references, control
// characters become visible control pictures, direction controls their code
// point, and undecodable bytes U+FFFD, so the page stays well-formed and
// shows the text in its order whatever the input holds.
#include <cstdio>
#include <string>

#include "formatter.h"
#include "formulalex.h"
#include "token_styles.h"

namespace tool {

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
    if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
        cp == 0x200F || cp == 0x061C) {
        char name[16];
        std::snprintf(name, sizeof name, "&lt;U+%04X&gt;", static_cast<unsigned>(cp));
        out += name;
        return;
    }
    if (cp < 0x20) cp = 0x2400 + cp;       // control pictures: U+2401 for 0x01 ...
    else if (cp == 0x7F) cp = 0x2421;      // DEL
    else if ((cp >= 0x80 && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
        cp = kReplacement;                 // C1 controls and noncharacters are not HTML text
    AppendUtf8(out, cp);
}

void AppendText(std::string &out, const std::string &text) {
    std::vector<char32_t> cps;
    Decode(text.data(), text.size(), Encoding::kUtf8, cps);
    for (char32_t cp : cps) AppendEscaped(out, cp == '\r' ? 0x240D : cp);
}

// The token's bytes as page text.  A carriage return before a line feed is
// left out, since the line feed breaks the line; a lone one breaks the line
// itself, as it does in the editor.
void AppendToken(std::string &out, const Input &input, const Token &token) {
    std::vector<char32_t> cps;
    Decode(input.text.data() + token.offset, token.length, input.encoding, cps);
    const std::size_t end = token.offset + token.length;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] != '\r') {
            AppendEscaped(out, cps[i]);
            continue;
        }
        const bool before_lf = i + 1 < cps.size() ? cps[i + 1] == '\n'
                                                  : end < input.text.size() && input.text[end] == '\n';
        if (!before_lf) out += '\n';
    }
}

class HtmlPage : public Formatter {
public:
    explicit HtmlPage(std::FILE *out) : out_(out) {}

    void File(const Input &input) override {
        names_.push_back(input.name);
        body_ += "<section>\n<h2>";
        AppendText(body_, input.name);
        body_ += "</h2>\n<p class=\"about\">" + std::to_string(input.text.size()) + " bytes read as " +
                 EncodingName(input.encoding) + (input.encoding_guessed ? " (guessed)" : "") + ", " +
                 std::to_string(input.tokens.size()) + " tokens";
        if (input.nul_offset != std::string::npos)
            body_ += "; scanning ended at the NUL byte at offset " + std::to_string(input.nul_offset);
        body_ += ".</p>\n<pre class=\"formula\">";
        for (const Token &token : input.tokens) {
            const int code = token.code >= 0 && token.code < FORMULALEX_TOKEN_COUNT ? token.code : TOKEN_INVALID;
            ++counts_[code];
            body_ += "<span class=\"" + CssClass(code) + "\">";
            AppendToken(body_, input, token);
            body_ += "</span>";
        }
        body_ += "</pre>\n</section>\n";
    }

    void End() override {
        std::string page =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
        AppendText(page, names_.size() == 1 ? names_[0] + " - formulalex" : "formulalex");
        page += "</title>\n<style>\n"
                "body{font-family:sans-serif;margin:1.5em;color:#1f2328;background:#ffffff}\n"
                "h2{font-size:1.1em;margin:1.2em 0 .3em}\n"
                ".about{color:#57606a;margin:.2em 0 .6em}\n"
                "pre.formula{font-size:15px;line-height:1.5;tab-size:4;border:1px solid #d0d7de;"
                "border-radius:6px;padding:.8em 1em;background:#ffffff;overflow-x:auto}\n"
                "table.legend{border-collapse:collapse;font-size:14px}\n"
                "table.legend td{padding:.15em .8em;border-bottom:1px solid #eaeef2}\n"
                "table.legend td.count{text-align:right;color:#57606a}\n";
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
            page += "." + CssClass(code) + "{" + StyleOf(code).css + "}\n";
        page += "</style>\n</head>\n<body>\n<h1>formulalex</h1>\n" + body_ +
                "<h2>Token kinds</h2>\n<table class=\"legend\">\n";
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code) {
            page += "<tr><td><span class=\"" + CssClass(code) + "\">" + formulalex_token_name(code) +
                    "</span></td><td>";
            AppendText(page, StyleOf(code).description);
            page += "</td><td class=\"count\">" + std::to_string(counts_[code]) + "</td></tr>\n";
        }
        page += "</table>\n</body>\n</html>\n";
        std::fwrite(page.data(), 1, page.size(), out_);
    }

private:
    std::FILE *out_;
    std::vector<std::string> names_;
    std::string body_;
    std::size_t counts_[FORMULALEX_TOKEN_COUNT] = {};
};

}  // namespace

std::unique_ptr<Formatter> MakeHtmlPage(std::FILE *out) { return std::make_unique<HtmlPage>(out); }

}  // namespace tool
