// SPDX-License-Identifier: MIT
// Speed of the lexer object for Scintilla 5 editors: styling a whole
// document, restyling one screenful in mid-document (what an editor asks
// while the user types), folding, against the bare scanner over the same
// text.  Results and the command line: docs/lexilla-benchmarks.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "lexilla/formula_lexer.h"
#include "scanner/scanner.h"
#include "support/test_document.h"

using namespace formulalex::lexilla;

namespace {

const char kFormula[] =
    "{ Moving-average crossover.\n"
    "  Buy when the short average crosses above the long one. }\n"
    "N:=5; M:=20;\n"
    "SHORT:=MA(CLOSE,N);\n"
    "LONG:=Ema(close,M);\n"
    "SHORT,COLORRED,LINETHICK2;\n"
    "LONG,COLOR00A0FF,DOTLINE;\n"
    "STICKLINE(CROSS(SHORT,LONG),LOW,HIGH,3,0),COLORYELLOW;\n"
    "DRAWTEXT(CROSS(SHORT,LONG),LOW*0.98,'Buy'),COLORGREEN; // golden cross\n";

// The lexer's keyword lists below, in the form the bare scanner takes.
const char *const kUpperCaseLists[2] = {"MA EMA REF HHV LLV CROSS CLOSE OPEN HIGH LOW",
                                        "STICKLINE PLOTLINE"};

std::string Document(std::size_t bytes, const std::string &formula = kFormula) {
    std::string text;
    while (text.size() < bytes) text += formula;
    return text;
}

struct Releaser {
    void operator()(ILexer5 *lexer) const { lexer->Release(); }
};

std::unique_ptr<ILexer5, Releaser> NewLexer() {
    std::unique_ptr<ILexer5, Releaser> lexer(FormulaLexer::Create());
    lexer->WordListSet(0, "ma ema ref hhv llv cross close open high low");
    lexer->WordListSet(1, "stickline plotline");
    lexer->PropertySet("fold", "1");
    return lexer;
}

void BM_BareScanner(benchmark::State &state) {
    const std::string text = Document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        formulalex::CMyLexer scanner;
        scanner.SetLexString(text.c_str());
        scanner.SetKeywords(kUpperCaseLists);
        int tokens = 0;
        while (scanner.YYLex() != TOKEN_END) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LexWholeDocument(benchmark::State &state) {
    auto lexer = NewLexer();
    TestDocument document(Document(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) lexer->Lex(0, document.Length(), 0, &document);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.text.size()));
}

// 60 lines from the middle, restarted in mid-line.
void BM_LexOneScreen(benchmark::State &state) {
    auto lexer = NewLexer();
    TestDocument document(Document(static_cast<std::size_t>(state.range(0))));
    lexer->Lex(0, document.Length(), 0, &document);
    const Sci_Position line = document.LineFromPosition(document.Length() / 2);
    const Sci_Position start = document.LineStart(line) + 3;
    const Sci_Position length = document.LineStart(line + 60) - start;
    for (auto _ : state) lexer->Lex(static_cast<Sci_PositionU>(start), length, 0, &document);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}

// 100 bytes near the end of a document whose lines end in a lone CR, styled
// whole before: this measures the walk back to the restart point.  With
// range(1) 0 the formula's line comment is left out, and the restart is the
// line start before the range.  With range(1) 1 it is kept: having no line
// feed to end it, the first line comment runs on over every CR to the
// document's end, and the walk goes back, line by line, to where it began.
void BM_LexNearTheEndCrOnly(benchmark::State &state) {
    std::string formula = kFormula;
    const std::string line_comment = " // golden cross";
    if (state.range(1) == 0) formula.erase(formula.find(line_comment), line_comment.size());
    std::replace(formula.begin(), formula.end(), '\n', '\r');
    auto lexer = NewLexer();
    TestDocument document(Document(static_cast<std::size_t>(state.range(0)), formula));
    lexer->Lex(0, document.Length(), 0, &document);
    const Sci_Position start = document.Length() - 1000;
    for (auto _ : state) lexer->Lex(static_cast<Sci_PositionU>(start), 100, 0, &document);
}

void BM_FoldWholeDocument(benchmark::State &state) {
    auto lexer = NewLexer();
    TestDocument document(Document(static_cast<std::size_t>(state.range(0))));
    lexer->Lex(0, document.Length(), 0, &document);
    for (auto _ : state) lexer->Fold(0, document.Length(), 0, &document);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.text.size()));
}

BENCHMARK(BM_BareScanner)->Arg(1 << 20);
BENCHMARK(BM_LexWholeDocument)->Arg(1 << 20);
BENCHMARK(BM_LexOneScreen)->Arg(1 << 20);
BENCHMARK(BM_LexNearTheEndCrOnly)
    ->Args({100 << 20, 0})
    ->Args({100 << 20, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoldWholeDocument)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
