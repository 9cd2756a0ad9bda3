// SPDX-License-Identifier: MIT
// The library against an oracle: flex's own scanner, generated from the same
// rule file (tests/support/peers), with an independent keyword lookup.  Random and
// mutated formulas, in every start condition, with and without keyword
// sets, through the scanner object (whole and with reads of random size)
// and through the exported entry points: every token, code and text, must
// agree.
//
// FORMULALEX_DIFF_FORMULAS sets the formulas per shard (default 500000, six
// shards: three million in all); FORMULALEX_DIFF_SEED changes the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formulalex.h"
#include "scan_helpers.h"
#include "support/formula_generator.h"
#include "support/peers/peer.h"

using formulalex::CMyLexer;
using namespace cases;

namespace {

long EnvNumber(const char *name, long fallback) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

std::vector<Tok> ThroughOracle(peers::Peer &oracle, const std::string &text, int start,
                               const peers::Keywords *keywords) {
    oracle.Reset(text, start, keywords);
    std::vector<Tok> out;
    for (int code; (code = oracle.Next()) != TOKEN_END;)
        out.push_back(
            {code, std::string(oracle.Text(), static_cast<std::size_t>(oracle.Length()))});
    return out;
}

// Compares the library with the oracle on texts; counts and reports the
// differences.
class Comparer {
public:
    Comparer() : cem_(peers::MakeFlexCem()), full_(peers::MakeFlexFull()) {}

    void SetKeywords(const std::string &w0, const std::string &w1) {
        words_[0] = w0;
        words_[1] = w1;
        oracle_keywords_.Load(w0.c_str(), w1.c_str());
        keywords_ = true;
    }

    // road 0: scanner object; 1: reads of `chunk` bytes; 2: exported entry
    // points (which have no start condition and no keyword sets); 3: the
    // scanner API's batches of `chunk` tokens.
    void Compare(const std::string &text, int start, int road, int chunk) {
        if (road == 2 && (start != kInitial || keywords_)) road = 0;
        std::vector<Tok> got;
        if (road == 2) {
            got = ScanExports(text);
        } else if (road == 3) {
            // Up to the first NUL, as the other roads and the oracle read it.
            got = ScanBatches(text.substr(0, text.find('\0')), start,
                              static_cast<std::size_t>(chunk));
        } else {
            ChunkedLexer lexer(road == 1 ? chunk : 1 << 30);
            const char *lists[2] = {words_[0].c_str(), words_[1].c_str()};
            if (keywords_) lexer.SetKeywords(lists);
            lexer.SetLexString(text.c_str());
            if (start == kComment) lexer.BeginComment();
            if (start == kString) lexer.BeginString();
            got = ScanAll(lexer);
        }
        peers::Peer &oracle = (++compared_ % 2) ? *cem_ : *full_;
        const std::vector<Tok> want =
            ThroughOracle(oracle, text, start, keywords_ ? &oracle_keywords_ : nullptr);
        tokens_ += want.size();
        for (const Tok &t : want) keyword_tokens_ += t.code == TOKEN_KEYWORD1;
        if (got == want) return;
        if (++differences_ <= 5) {
            std::size_t i = 0;
            while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
            ADD_FAILURE() << "start " << start << " road " << road << " chunk " << chunk
                          << " keywords [" << Escape(words_[0]) << "] [" << Escape(words_[1])
                          << "]\n  text: \"" << Escape(text) << "\"\n  token " << i << ": library "
                          << (i < got.size() ? testing::PrintToString(got[i]) : "(end)")
                          << ", flex "
                          << (i < want.size() ? testing::PrintToString(want[i]) : "(end)");
        }
    }

    std::vector<Tok> ScanBatches(const std::string &text, int start, std::size_t capacity) {
        formulalex_scanner *s = formulalex_create();
        if (keywords_)
            for (int set = 0; set < 2; ++set)
                formulalex_set_keywords(s, set, words_[set].c_str(), FORMULALEX_WORDS_AS_WRITTEN);
        formulalex_set_text(s, text.data(), text.size());
        formulalex_begin(s, start);
        std::vector<unsigned char> codes(capacity);
        std::vector<std::size_t> offsets(capacity), lengths(capacity);
        std::vector<Tok> out;
        while (const std::size_t n = formulalex_next_tokens(s, codes.data(), offsets.data(),
                                                            lengths.data(), capacity))
            for (std::size_t i = 0; i < n; ++i)
                out.push_back({codes[i], text.substr(offsets[i], lengths[i])});
        formulalex_destroy(s);
        return out;
    }

    long differences() const { return differences_; }
    long compared() const { return compared_; }
    long tokens() const { return tokens_; }
    long keyword_tokens() const { return keyword_tokens_; }

private:
    std::unique_ptr<peers::Peer> cem_, full_;
    peers::Keywords oracle_keywords_;
    std::string words_[2];
    bool keywords_ = false;
    long differences_ = 0, compared_ = 0, tokens_ = 0, keyword_tokens_ = 0;
};

struct Shard {
    int start;
    bool keywords;
};
// Printed by its fields: as raw bytes gtest would read the padding.
void PrintTo(const Shard &s, std::ostream *os) {
    *os << "start " << s.start << (s.keywords ? " with keywords" : "");
}

class Differential : public testing::TestWithParam<Shard> {};

TEST_P(Differential, RandomAndMutatedFormulasAgreeWithFlex) {
    const Shard shard = GetParam();
    const long formulas = EnvNumber("FORMULALEX_DIFF_FORMULAS", 500000);
    const unsigned seed = static_cast<unsigned>(EnvNumber("FORMULALEX_DIFF_SEED", 2026)) * 6 +
                          static_cast<unsigned>(shard.start * 2 + shard.keywords);
    formulas::Generator gen(seed);
    Comparer comparer;
    std::string previous = gen.Formula(8);
    for (long i = 0; i < formulas; ++i) {
        if (shard.keywords && i % 1000 == 0)
            comparer.SetKeywords(gen.WordList(1 + static_cast<int>(gen.Below(30))),
                                 gen.WordList(static_cast<int>(gen.Below(15))));
        // Mostly short formulas; now and then one longer than a read.
        const int pieces = i % 5000 == 0 ? 4000 : 1 + static_cast<int>(gen.Below(24));
        std::string text = gen.Below(2) ? gen.Formula(pieces) : gen.Mutate(previous);
        comparer.Compare(text, shard.start, static_cast<int>(i % 4),
                         1 + static_cast<int>(gen.Below(16)));
        previous = text.size() < 4096 ? std::move(text) : gen.Formula(8);
    }
    EXPECT_EQ(comparer.differences(), 0) << "of " << comparer.compared() << " formulas";
    if (shard.keywords && formulas >= 1000) {
        EXPECT_GT(comparer.keyword_tokens(), 0) << "names hit the sets";
    }
    std::printf("%ld formulas, %ld tokens (%ld in keyword set 0), %ld differences\n",
                comparer.compared(), comparer.tokens(), comparer.keyword_tokens(),
                comparer.differences());
}

std::string ShardName(const testing::TestParamInfo<Shard> &info) {
    static const char *const names[] = {"Initial", "String", "Comment"};
    return std::string(names[info.param.start]) + (info.param.keywords ? "WithKeywords" : "");
}

INSTANTIATE_TEST_SUITE_P(AllStartConditions, Differential,
                         testing::Values(Shard{kInitial, false}, Shard{kInitial, true},
                                         Shard{kString, false}, Shard{kString, true},
                                         Shard{kComment, false}, Shard{kComment, true}),
                         ShardName);

// The example formulas, whole and mutated.
TEST(DifferentialExamples, ExamplesAndTheirMutationsAgreeWithFlex) {
    namespace fs = std::filesystem;
    const long mutations = EnvNumber("FORMULALEX_DIFF_FORMULAS", 500000) / 50;
    formulas::Generator gen(static_cast<unsigned>(EnvNumber("FORMULALEX_DIFF_SEED", 2026)));
    Comparer comparer;
    comparer.SetKeywords("MA EMA REF HHV LLV CROSS SUM IF CLOSE HIGH LOW", "DRAWTEXT STICKLINE");
    int files = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(FORMULALEX_SOURCE_DIR "/examples")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ++files;
        for (long i = 0; i < mutations; ++i) {
            const std::string mutated = i == 0 ? text : gen.Mutate(text);
            comparer.Compare(mutated, static_cast<int>(i % 3), static_cast<int>(i % 2),
                             1 + static_cast<int>(gen.Below(64)));
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(comparer.differences(), 0) << "of " << comparer.compared() << " formulas";
}

}  // namespace
