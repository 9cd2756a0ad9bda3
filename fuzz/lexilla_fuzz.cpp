// SPDX-License-Identifier: MIT
// Fuzz target: the lexer object of the Lexilla protocol, against the test
// document (tests/support/test_document.*).  Random document (NUL bytes, CR, LF
// included), random word lists in any case with any blanks, then:
//   - the whole document: every byte's style is the reference scanner's
//     token code, NUL bytes TOKEN_INVALID with the scan going on after them
//     in the start condition reached, styles sent in bulk;
//   - a restart anywhere: a range whose styles were spoilt, lexed again from
//     the style before it, gives back the whole-document styles;
//   - an edit: bytes inserted, the document restyled from the edit to its
//     end, gives the whole-document styles of the new text;
//   - folding, whole and restarted: the levels brace comments give.
#include <cstring>

#include "lexilla/formula_lexer.h"
#include "formulalex.h"
#include "fuzz_support.h"
#include "support/expected_styles.h"
#include "support/test_document.h"

using formulalex::lexilla::FormulaLexer;
using formulalex::lexilla::ILexer5;
using fuzz::Token;

namespace {

// The editor's word list as the keyword sets should hold it: words split at
// any blank, upper-cased, one space between them.
std::string Normalised(const std::string &list) {
    std::string out, word;
    const std::string text = list.substr(0, list.find('\0'));  // the list is a C string
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            if (!word.empty()) out += (out.empty() ? "" : " ") + word;
            word.clear();
        } else {
            word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    return out;
}

// The start condition after a token, by the rules' own transitions.
int After(int condition, const Token &t) {
    switch (condition) {
    case 0:
        if (t.code == TOKEN_STRING) return 1;                    // an opening quote
        if (t.code == TOKEN_COMMENT && t.text == "{") return 2;  // a brace opens a comment
        return 0;
    case 1: return t.code == TOKEN_STRING_END || t.code == TOKEN_STRING_EOL ? 0 : 1;
    default: return t.code == TOKEN_COMMENT_END ? 0 : 2;
    }
}

// Whole-document styles by the reference scanner: NUL-free segments, each
// NUL TOKEN_INVALID, each segment starting where the one before ended.
std::string ReferenceStyles(const std::string &doc, const peers::Keywords &keywords) {
    std::string styles(doc.size(), static_cast<char>(TOKEN_INVALID));
    int condition = 0;
    for (std::size_t pos = 0; pos < doc.size();) {
        std::size_t end = doc.find('\0', pos);
        if (end == std::string::npos) end = doc.size();
        std::size_t p = pos;
        for (const Token &t : fuzz::Reference(doc.substr(pos, end - pos), condition, &keywords)) {
            std::memset(&styles[p], t.code, t.text.size());
            p += t.text.size();
            condition = After(condition, t);
        }
        FUZZ_CHECK(p == end, "the reference covers its segment");
        pos = end + 1;
    }
    return styles;
}

void LexChecked(ILexer5 &lexer, TestDocument &doc, std::size_t start, std::size_t length,
                const char *what) {
    const int init_style = start > 0 ? doc.styles[start - 1] : 0;
    const int bulk_before = doc.set_styles_calls;
    lexer.Lex(start, static_cast<TestDocument::Sci_Position>(length), init_style, &doc);
    FUZZ_CHECK(!doc.out_of_range && doc.error_status == 0, "%s: document access", what);
    FUZZ_CHECK(doc.set_style_for_calls == 0 && doc.set_styles_calls - bulk_before <= 1,
               "%s: styles go in one block", what);
}

// Where two style strings first differ, for a failure message.
std::string Mismatch(const std::string &got, const std::string &want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    if (i == got.size() && i == want.size()) return "none";
    return "byte " + std::to_string(i) + ": style " +
           (i < got.size() ? std::to_string(static_cast<unsigned char>(got[i])) : "(none)") +
           ", expected " +
           (i < want.size() ? std::to_string(static_cast<unsigned char>(want[i])) : "(none)");
}

struct Releaser {
    void operator()(ILexer5 *lexer) const { lexer->Release(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::size_t len0 = in.Byte() % 48, len1 = in.Byte() % 48;
    const char spoil = static_cast<char>(in.Byte());
    const unsigned range_start = in.Word(), range_length = in.Word();
    const unsigned edit_at = in.Word();
    const std::size_t edit_length = in.Byte() % 16;
    const std::string words0 = in.Take(len0), words1 = in.Take(len1);
    const std::string inserted = in.Take(edit_length);
    const std::string doc = in.Rest();

    std::unique_ptr<ILexer5, Releaser> lexer(FormulaLexer::Create());
    FUZZ_CHECK(lexer != nullptr, "Create");
    lexer->WordListSet(0, words0.c_str());
    lexer->WordListSet(1, words1.c_str());
    lexer->PropertySet("fold", "1");
    peers::Keywords keywords;
    const std::string n0 = Normalised(words0), n1 = Normalised(words1);
    keywords.Load(n0.c_str(), n1.c_str());

    // The whole document.
    TestDocument whole(doc, spoil);
    LexChecked(*lexer, whole, 0, doc.size(), "whole document");
    const std::string want = ReferenceStyles(doc, keywords);
    FUZZ_CHECK(whole.styles == want, "whole document: %s", Mismatch(whole.styles, want).c_str());

    // A restart: spoil a range, lex it again from the style before it.
    if (!doc.empty()) {
        const std::size_t a = range_start % doc.size();
        const std::size_t n = 1 + range_length % (doc.size() - a);
        TestDocument again(doc);
        again.styles = want;
        for (std::size_t i = a; i < a + n; ++i) again.styles[i] = spoil;
        LexChecked(*lexer, again, a, n, "restart");
        FUZZ_CHECK(again.styles == want, "restart at %zu for %zu: %s", a, n,
                   Mismatch(again.styles, want).c_str());
    }

    // An edit: bytes inserted at a position, the rest restyled from there.
    {
        const std::size_t e = doc.empty() ? 0 : edit_at % (doc.size() + 1);
        const std::string edited = doc.substr(0, e) + inserted + doc.substr(e);
        TestDocument after(edited, spoil);
        std::memcpy(&after.styles[0], want.data(), e);
        if (!edited.empty()) LexChecked(*lexer, after, e, edited.size() - e, "edit");
        const std::string want_after = ReferenceStyles(edited, keywords);
        FUZZ_CHECK(after.styles == want_after, "edit at %zu: %s", e,
                   Mismatch(after.styles, want_after).c_str());
    }

    // Folding, of the whole document and from a line on.
    const std::vector<int> levels = editor_tests::ExpectedFoldLevels(doc, want);
    lexer->Fold(0, static_cast<TestDocument::Sci_Position>(doc.size()), 0, &whole);
    FUZZ_CHECK(!whole.out_of_range && whole.levels == levels, "fold levels of the whole document");
    if (!doc.empty()) {
        const std::size_t a = range_start % doc.size();
        const TestDocument::Sci_Position line =
            whole.LineFromPosition(static_cast<TestDocument::Sci_Position>(a));
        for (std::size_t l = static_cast<std::size_t>(line); l < whole.levels.size(); ++l)
            whole.levels[l] = 0;
        lexer->Fold(a, static_cast<TestDocument::Sci_Position>(doc.size() - a), 0, &whole);
        FUZZ_CHECK(!whole.out_of_range && whole.levels == levels, "fold levels from line %ld",
                   static_cast<long>(line));
    }
    return 0;
}
