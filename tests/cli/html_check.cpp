// SPDX-License-Identifier: MIT
// A strict check of the pages that formulalex --format html writes.
//
//     html_check PAGE [TEXT_OUT]
//
// Fails (status 1, a message naming the offset) unless the page is valid
// UTF-8 without control characters other than tab and line feed, begins with
// the HTML doctype, uses only the elements the tool writes, quotes every
// attribute, balances every element, uses only the five character
// references the tool writes, and never leaves '<', '>' or '&' bare in
// text.  Inside each <pre class="formula"> only flat <span class="fl-...">
// elements may stand.  On success it prints "spans N" (the spans of all
// formula blocks) and, given TEXT_OUT, writes there the decoded text of the
// formula blocks, one after another.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Makes one forward pass over the page held in memory, with Run choosing a handler from the byte
// at the shared cursor pos_. Tag keeps the names of the open elements in stack_, and both Tag and
// Text consult that stack to decide what may stand at the cursor. The first breach throws a
// Failure, which main turns into a message and status 1, so the span count and the decoded text
// are read only after Run has returned normally.
struct Failure {
    std::size_t offset;
    std::string message;
};

class Checker {
public:
    explicit Checker(const std::string &page) : page_(page) {}

    void Run() {
        CheckCharacters();
        const std::string doctype = "<!DOCTYPE html>\n";
        // An empty or shorter page compares unequal here and fails, so setting pos_ past the
        // doctype cannot overrun the page.
        if (page_.compare(0, doctype.size(), doctype) != 0) Fail(0, "no doctype");
        pos_ = doctype.size();
        // Each branch either moves pos_ forward or throws, so the loop ends. Text outside markup
        // passes one byte at a time, which is enough because CheckCharacters has already validated
        // the multi-byte sequences.
        while (pos_ < page_.size()) {
            const char c = page_[pos_];
            if (c == '<') Tag();
            else if (c == '&') Reference();
            else if (c == '>') Fail(pos_, "bare '>' in text");
            else Text(std::string(1, c)), ++pos_;
        }
        if (!stack_.empty()) Fail(pos_, "element <" + stack_.back() + "> not closed");
        if (!seen_body_) Fail(pos_, "no body");
    }

    std::size_t spans() const { return spans_; }
    const std::string &text() const { return text_; }

private:
    // Never returns, so the code after a failed check may rely on the condition it tested.
    [[noreturn]] void Fail(std::size_t offset, const std::string &message) {
        throw Failure{offset, message};
    }

    void CheckCharacters() {
        const auto *s = reinterpret_cast<const unsigned char *>(page_.data());
        const std::size_t n = page_.size();
        for (std::size_t i = 0; i < n;) {
            const unsigned char b = s[i];
            // The lead byte gives the sequence length. Continuation bytes, 0xC0, 0xC1 and anything
            // above 0xF4 cannot begin a sequence and give 0.
            std::size_t len = b < 0x80                 ? 1
                              : b >= 0xC2 && b <= 0xDF ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4
                                                       : 0;
            if (len == 0 || n - i < len) Fail(i, "invalid UTF-8");
            // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two,
            // three or four bytes. For E4 B8 AD, 0xE4 & 0x0F is 4, then 0x138, then 0x4E2D.
            unsigned long cp = len == 1 ? b : b & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) Fail(i, "invalid UTF-8");
                cp = cp << 6 | (s[i + k] & 0x3F);
            }
            // Smallest code point that needs each length, indexed by len, to refuse overlong
            // forms: E0 80 80 decodes to 0, below 0x800.
            static const unsigned long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                Fail(i, "invalid UTF-8");
            if ((cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F))
                Fail(i, "control character");
            // The mask matches the last two code points of every plane, such as 0xFFFF and
            // 0x1FFFE.
            if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) Fail(i, "noncharacter");
            i += len;
        }
    }

    // Upper case is left out, so a tag such as <P> fails in Name.
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    }

    std::string Name() {
        const std::size_t start = pos_;
        while (pos_ < page_.size() && IsNameChar(page_[pos_])) ++pos_;
        if (pos_ == start) Fail(start, "expected a name");
        return page_.substr(start, pos_ - start);
    }

    // True from just after the opening tag of a formula block until its closing tag. It also
    // implies a non-empty stack, so callers may use stack_.back().
    bool InFormula() const { return !stack_.empty() && formula_depth_ != 0; }

    // Entered with pos_ on '<' and left just past '>', except after an opening style tag, where it
    // stops at the closing one.
    void Tag() {
        const std::size_t start = pos_++;
        if (pos_ < page_.size() && page_[pos_] == '/') {
            ++pos_;
            const std::string name = Name();
            if (pos_ >= page_.size() || page_[pos_] != '>') Fail(pos_, "expected '>'");
            ++pos_;
            if (stack_.empty() || stack_.back() != name)
                Fail(start, "</" + name + "> closes nothing open");
            // Compared before the pop, because the recorded depth counts the pre itself: with
            // html, body and pre open it is 3.
            if (name == "pre" && formula_depth_ == stack_.size()) formula_depth_ = 0;
            stack_.pop_back();
            return;
        }
        const std::string name = Name();
        static const char *const kElements[] = {"html", "head", "meta",  "title", "style",
                                                "body", "h1",   "h2",    "p",     "section",
                                                "pre",  "span", "table", "tr",    "td"};
        bool known = false;
        for (const char *e : kElements) known = known || name == e;
        if (!known) Fail(start, "unexpected element <" + name + ">");
        std::string class_name;
        // Exactly one space introduces an attribute. A second space, or one before '>', makes Name
        // fail.
        while (pos_ < page_.size() && page_[pos_] == ' ') {
            ++pos_;
            const std::string attribute = Name();
            if (page_.compare(pos_, 2, "=\"") != 0) Fail(pos_, "unquoted attribute");
            pos_ += 2;
            const std::size_t value_start = pos_;
            while (pos_ < page_.size() && page_[pos_] != '"') {
                if (page_[pos_] == '<' || page_[pos_] == '>' || page_[pos_] == '&')
                    Fail(pos_, "markup in attribute");
                ++pos_;
            }
            if (pos_ >= page_.size()) Fail(value_start, "attribute not closed");
            if (attribute == "class") class_name = page_.substr(value_start, pos_ - value_start);
            ++pos_;
        }
        if (pos_ >= page_.size() || page_[pos_] != '>') Fail(pos_, "expected '>'");
        ++pos_;
        // Tested before the push, so stack_.back() is still the parent; requiring it to be pre
        // rules out a span within a span. The formula's own pre tag is not caught, since its depth
        // is set further down.
        if (InFormula()) {
            if (name != "span" || stack_.back() != "pre" || class_name.compare(0, 3, "fl-") != 0)
                Fail(start, "only flat token spans may stand in a formula block");
            ++spans_;
        }
        // Never pushed, so a </meta> fails as closing nothing open.
        if (name == "meta") return;  // void element
        if (name == "body") seen_body_ = true;
        stack_.push_back(name);
        // Set after the push, so the depth is at least 1 and 0 can mean no open formula.
        if (name == "pre" && class_name == "formula") formula_depth_ = stack_.size();
        if (name == "style") {
            // Raw text up to </style>, which must hold no markup at all.
            const std::size_t end = page_.find("</style>", pos_);
            if (end == std::string::npos) Fail(pos_, "style not closed");
            // The closing tag itself begins with '<', so lt equals end when the style holds no
            // other.
            const std::size_t lt = page_.find('<', pos_);
            if (lt < end) Fail(lt, "'<' inside style");
            // Leaves the cursor on </style>, so that Run hands it to Tag, which pops the element.
            pos_ = end;
        }
    }

    void Reference() {
        static const char *const kRefs[][2] = {
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
        for (const auto &ref : kRefs) {
            if (page_.compare(pos_, std::strlen(ref[0]), ref[0]) == 0) {
                pos_ += std::strlen(ref[0]);
                Text(ref[1]);
                return;
            }
        }
        Fail(pos_, "unknown character reference");
    }

    // Outside all elements only line feeds pass. Text in ordinary elements is accepted but not
    // kept.
    void Text(const std::string &decoded) {
        if (stack_.empty()) {
            if (decoded != "\n") Fail(pos_, "text outside <html>");
            return;
        }
        if (InFormula()) {
            // Even a line feed between two spans fails, so text_ is exactly the joined contents of
            // the spans.
            if (stack_.back() != "span") Fail(pos_, "formula text outside a token span");
            text_ += decoded;
        }
    }

    // Held by reference: the string must outlive the Checker, as it does in main.
    const std::string &page_;
    std::size_t pos_ = 0;
    std::vector<std::string> stack_;
    std::size_t formula_depth_ = 0;  // stack depth of the open formula <pre>, 0 when none
    bool seen_body_ = false;
    std::size_t spans_ = 0;
    std::string text_;
};

}  // namespace

// Status 2 means wrong usage or a file that could not be read or written, which keeps it apart
// from 1, a page that fails the check.
int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: html_check PAGE [TEXT_OUT]\n");
        return 2;
    }
    // Binary mode keeps the bytes unconverted, so reported offsets match the file.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "html_check: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Checker checker(page);
    try {
        checker.Run();
    } catch (const Failure &failure) {
        std::fprintf(stderr, "html_check: %s: offset %zu: %s\n", argv[1], failure.offset,
                     failure.message.c_str());
        return 1;
    }
    std::printf("spans %zu\n", checker.spans());
    if (argc == 3) {
        std::ofstream out(argv[2], std::ios::binary);
        out << checker.text();
        if (!out) return 2;
    }
    return 0;
}
