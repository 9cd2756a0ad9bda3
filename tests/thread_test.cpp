// SPDX-License-Identifier: MIT
// Many threads at once, each with its own scanners: tokenizer handles
// through the exported entry points, Lex calls against its own stand-in
// editor, and lexer objects of the Lexilla protocol on its own documents.  Separate scanners share
// only the constant tables, so every thread must get exactly what one thread alone gets.  Built
// with ThreadSanitizer in tests/stages/11-thread-sanitizer.sh, which also finds any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lexilla/lexilla_interfaces.h"
#include "formulalex.h"
#include "scan_helpers.h"
#include "support/formula_generator.h"
#include "support/stand_in_editor.h"
#include "support/test_document.h"

using namespace cases;

namespace {

constexpr int kThreads = 16;
constexpr int kFormulasPerThread = 60;

struct Work {
    std::vector<std::string> texts;
    std::string words0, words1;
};

struct Result {
    std::vector<std::vector<Tok>> tokens;            // per text, exported road
    std::vector<std::vector<unsigned char>> styles;  // per text, Lex road
    std::vector<std::string> lexer_styles;           // per text, lexer object
    bool operator==(const Result &o) const {
        return tokens == o.tokens && styles == o.styles && lexer_styles == o.lexer_styles;
    }
};

Work MakeWork(unsigned seed) {
    formulas::Generator gen(seed);
    Work w;
    for (int i = 0; i < kFormulasPerThread; ++i)
        w.texts.push_back(gen.Formula(i % 20 == 0 ? 3000 : 1 + static_cast<int>(gen.Below(60))));
    w.words0 = gen.WordList(20);
    w.words1 = gen.WordList(10);
    return w;
}

Result RunWork(const Work &w) {
    Result r;
    for (std::size_t i = 0; i < w.texts.size(); ++i) {
        const std::string &text = w.texts[i];
        r.tokens.push_back(ScanExports(text));

        StandInEditor editor(text);
        char *words[2] = {const_cast<char *>(w.words0.c_str()),
                          const_cast<char *>(w.words1.c_str())};
        // Alternate the initial style so that all three start conditions run.
        const int init_style = InitStyleFor(static_cast<int>(i % 3));
        Lex(0, 0, static_cast<int>(text.size()), init_style, words, editor.window(), nullptr);
        r.styles.push_back(editor.styles);

        auto *lexer = static_cast<formulalex::lexilla::ILexer5 *>(CreateLexer("FORMULA"));
        lexer->WordListSet(0, w.words0.c_str());
        lexer->WordListSet(1, w.words1.c_str());
        TestDocument document(text);
        lexer->Lex(0, static_cast<TestDocument::Sci_Position>(text.size()), 0, &document);
        lexer->Release();
        r.lexer_styles.push_back(document.styles);
    }
    return r;
}

TEST(Threads, ManyScannersAtOnceGiveTheSingleThreadResults) {
    std::vector<Work> work;
    std::vector<Result> alone;
    for (int t = 0; t < kThreads; ++t) {
        work.push_back(MakeWork(1000 + static_cast<unsigned>(t)));
        alone.push_back(RunWork(work.back()));
    }

    std::vector<Result> together(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Start together, so that the scans overlap.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < 3; ++round) {
                Result r = RunWork(work[static_cast<std::size_t>(t)]);
                if (round == 0) together[static_cast<std::size_t>(t)] = std::move(r);
                else if (!(r == together[static_cast<std::size_t>(t)]))
                    together[static_cast<std::size_t>(t)] = Result{};
            }
        });
    }
    for (std::thread &th : threads) th.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_FALSE(alone[static_cast<std::size_t>(t)].tokens.empty());
        EXPECT_TRUE(together[static_cast<std::size_t>(t)] == alone[static_cast<std::size_t>(t)])
            << "thread " << t;
    }
}

// The same case tables the single-threaded suites run, all threads at once
// through Lex, each against its own editor.
TEST(Threads, CaseTablesThroughLexFromManyThreads) {
    std::vector<ScanCase> all = GrammarCases();
    const std::vector<ScanCase> &kw = KeywordCases();
    all.insert(all.end(), kw.begin(), kw.end());
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (const ScanCase &c : all) {
                StandInEditor editor(c.input);
                char *words[2] = {const_cast<char *>(c.words0), const_cast<char *>(c.words1)};
                const int init_style = InitStyleFor(c.start);
                Lex(0, 0, static_cast<int>(c.input.size()), init_style, words, editor.window(),
                    nullptr);
                std::size_t p = 0;
                bool same = true;
                for (const Tok &tok : c.expected)
                    for (std::size_t k = 0; k < tok.text.size(); ++k, ++p)
                        same = same && p < editor.styles.size() && editor.styles[p] == tok.code;
                if (!same) ++mismatches;
            }
        });
    }
    for (std::thread &th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
