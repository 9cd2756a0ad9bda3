// SPDX-License-Identifier: MIT
// Loading keyword sets from space-separated lists, and looking names up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "keywords/keyword_set.h"
#include "scanner/scanner.h"

using formulalex::CMyLexer;
using formulalex::KeywordSet;

namespace {

bool Has(const KeywordSet &set, const std::string &name) {
    return set.ContainsUpperCased(name.data(), name.size());
}

TEST(KeywordSet, SpacesSplitIntoOneMoreEntry) {
    struct Row {
        const char *list;
        std::size_t entries;
    };
    for (const Row &r : {Row{"", 0}, Row{"MA", 1}, Row{"MA EMA REF", 3}, Row{"  MA  ", 5},
                         Row{"A  B", 3}, Row{" ", 2}, Row{"MA\tEMA", 1}, Row{"A\nB\rC", 1}}) {
        KeywordSet set;
        set.Load(r.list);
        EXPECT_EQ(set.size(), r.entries) << '"' << r.list << '"';
    }
}

TEST(KeywordSet, OnlyTheSpaceSeparates) {
    KeywordSet set;
    set.Load("MA\tEMA");
    EXPECT_FALSE(Has(set, "MA"));
    EXPECT_FALSE(Has(set, "EMA"));
    EXPECT_TRUE(Has(set, "MA\tEMA"));
}

TEST(KeywordSet, EmptyEntriesMatchNothing) {
    KeywordSet set;
    set.Load("  MA  ");
    EXPECT_TRUE(Has(set, "MA"));
    EXPECT_FALSE(Has(set, "M"));
}

TEST(KeywordSet, LoadReplacesAndNullKeeps) {
    KeywordSet set;
    set.Load("MA");
    set.Load(nullptr);
    EXPECT_TRUE(Has(set, "MA"));
    set.Load("EMA");
    EXPECT_FALSE(Has(set, "MA"));
    EXPECT_TRUE(Has(set, "EMA"));
    set.Load("");
    EXPECT_TRUE(set.empty());
}

// Load says whether the entries changed, as a lexer needs to know whether
// names must be styled again; an unchanged set still answers.
TEST(KeywordSet, LoadSaysWhetherTheEntriesChanged) {
    using formulalex::LoadResult;
    struct Row {
        const char *before;  // loaded into a fresh set first (null: nothing)
        const char *after;
        LoadResult result;
    };
    const Row rows[] = {
        {nullptr, "", LoadResult::UNCHANGED},  // a fresh set is empty
        {nullptr, "MA", LoadResult::CHANGED},
        {"MA", nullptr, LoadResult::UNCHANGED},
        {"MA", "MA", LoadResult::UNCHANGED},
        {"MA EMA REF", "REF MA EMA", LoadResult::UNCHANGED},  // order is no change
        {"MA", "MA MA", LoadResult::CHANGED},                 // an entry more
        {"MA", "MA ", LoadResult::CHANGED},                   // an empty entry more
        {"MA", "ma", LoadResult::CHANGED},                    // entries keep their case
        {"MA", "", LoadResult::CHANGED},
        {"", "", LoadResult::UNCHANGED},
        {"A B", "A\tB", LoadResult::CHANGED},
        {"\xD6\xD0 A", "A \xD6\xD0", LoadResult::UNCHANGED},
    };
    for (const Row &r : rows) {
        KeywordSet set;
        if (r.before != nullptr) set.Load(r.before);
        EXPECT_EQ(set.Load(r.after), r.result)
            << '"' << (r.before ? r.before : "(null)") << "\" then \""
            << (r.after ? r.after : "(null)") << '"';
        // An unchanged set still answers for its words.
        const char *words = r.after != nullptr ? r.after : r.before;
        if (r.result == LoadResult::UNCHANGED && words != nullptr && *words != '\0') {
            EXPECT_TRUE(Has(set, std::string(words, std::strcspn(words, " ")))) << words;
        }
    }
    KeywordSet set;
    set.Load("MA");
    const std::string past(formulalex::kMaxWordList + 1, 'A');
    EXPECT_EQ(set.Load(past.c_str()), LoadResult::REFUSED);
    EXPECT_TRUE(set.empty());
}

TEST(KeywordSet, UnsignedByteOrderAndPrefixes) {
    // High bytes sort above ASCII; a prefix sorts before the longer entry.
    KeywordSet set;
    set.Load("\xFF \x80Z A AB ABC \xD6\xD0 B");
    for (const char *name : {"\xFF", "\x80Z", "\x80z", "A", "ab", "ABC", "\xD6\xD0", "b"})
        EXPECT_TRUE(Has(set, name)) << name;
    for (const char *name : {"\xFE", "\x80", "ABCD", "AA", "\xD6", "C"})
        EXPECT_FALSE(Has(set, name)) << name;
}

TEST(KeywordSet, OrderAndRepeatsDoNotChangeAnswers) {
    std::vector<std::string> words = {"MA",  "EMA", "REF",      "HHV", "LLV", "CROSS",
                                      "SUM", "IF",  "\xD6\xD0", "X_1", "Z"};
    std::vector<std::string> probes = words;
    for (const char *p : {"ma", "M", "MAX", "", "cross", "CROS", "\xD6", "x_1", "Y"})
        probes.push_back(p);
    std::string sorted_once;
    std::vector<std::string> copy = words;
    std::sort(copy.begin(), copy.end());
    for (const auto &w : copy) sorted_once += (sorted_once.empty() ? "" : " ") + w;
    KeywordSet reference;
    reference.Load(sorted_once.c_str());

    std::mt19937 rng(3);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> shuffled = words;
        for (int r = 0; r < 5; ++r) shuffled.push_back(words[rng() % words.size()]);
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::string list;
        for (const auto &w : shuffled) list += (list.empty() ? "" : " ") + w;
        KeywordSet set;
        set.Load(list.c_str());
        for (const auto &p : probes)
            EXPECT_EQ(Has(set, p), Has(reference, p)) << list << " / " << p;
    }
}

// Lists that the hash table cannot spread well: one word repeated a million
// times (loaded at once, every copy but the first left out of the table),
// and words made to fall on one slot of the table (FNV-1a's low bits, as
// the set hashes, found by search), which the set then bisects.  Every
// word is found, and nothing else.
TEST(KeywordSet, ListsThatDefeatTheHashAreStillFound) {
    std::string repeated;
    for (int i = 0; i < 1000000; ++i) repeated += i == 0 ? "ZZ" : " ZZ";
    KeywordSet many;
    many.Load(repeated.c_str());
    EXPECT_TRUE(Has(many, "zz"));
    EXPECT_FALSE(Has(many, "Z"));

    const auto fnv = [](const std::string &w) {
        std::uint32_t h = 2166136261u;
        for (const char c : w) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return h;
    };
    std::vector<std::string> colliding, others;
    for (int i = 0; colliding.size() < 60; ++i) {
        const std::string w = "W" + std::to_string(i);
        ((fnv(w) & 127) == 5 ? colliding : others).push_back(w);
    }
    std::string list;
    for (const std::string &w : colliding) list += (list.empty() ? "" : " ") + w;
    KeywordSet set;
    set.Load(list.c_str());
    for (const std::string &w : colliding) EXPECT_TRUE(Has(set, w)) << w;
    for (std::size_t i = 0; i < 200 && i < others.size(); ++i)
        EXPECT_FALSE(Has(set, others[i])) << others[i];
}

TEST(SetKeywords, LoadsBothSetsAndKeepsWhatANullListLeaves) {
    CMyLexer lexer;
    const char *first[2] = {"MA", "HHV"};
    lexer.SetKeywords(first);
    const char *second[2] = {"EMA", nullptr};
    lexer.SetKeywords(second);
    EXPECT_TRUE(lexer.IsKeyword(0, "ema"));
    EXPECT_FALSE(lexer.IsKeyword(0, "ma"));
    EXPECT_TRUE(lexer.IsKeyword(1, "hhv"));
}

// Both elements of the array are read, as an editor passes them: a null
// element 0 does not end it, so element 1 still loads set 1, and the null
// leaves set 0 as it was.
TEST(SetKeywords, ANullFirstElementDoesNotEndTheArray) {
    CMyLexer lexer;
    const char *first[2] = {"MA", "HHV"};
    lexer.SetKeywords(first);
    const char *second[2] = {nullptr, "LLV"};
    lexer.SetKeywords(second);
    EXPECT_TRUE(lexer.IsKeyword(0, "ma"));
    EXPECT_FALSE(lexer.IsKeyword(1, "hhv"));
    EXPECT_TRUE(lexer.IsKeyword(1, "llv"));

    CMyLexer fresh;
    fresh.SetKeywords(second);
    EXPECT_FALSE(fresh.IsKeyword(0, "llv"));
    EXPECT_TRUE(fresh.IsKeyword(1, "llv"));
}

// Scanners share one set: it lives while any of them holds it, and a
// scanner's own SetKeywords replaces its set without touching the shared one.
TEST(ShareKeywordSets, OneSetServesManyScannersAndOutlivesItsOwner) {
    auto owned = std::make_shared<KeywordSet>();
    owned->Load("MA");
    CMyLexer first, second;
    first.ShareKeywordSets(formulalex::SharedKeywordSet(owned), formulalex::SharedKeywordSet());
    second.ShareKeywordSets(formulalex::SharedKeywordSet(), formulalex::SharedKeywordSet(owned));
    owned.reset();
    first.SetLexString("ma");
    EXPECT_EQ(first.YYLex(), TOKEN_KEYWORD1);
    const char *lists[2] = {"EMA", nullptr};
    second.SetKeywords(lists);
    EXPECT_TRUE(second.IsKeyword(0, "ema"));
    EXPECT_TRUE(second.IsKeyword(1, "ma"));  // the shared set, as it was
    EXPECT_FALSE(first.IsKeyword(0, "ema"));
    EXPECT_TRUE(first.IsKeyword(0, "ma"));
}

TEST(SetKeywords, LargeList) {
    std::string list;
    for (int i = 0; i < 100000; ++i) list += "W" + std::to_string(i * 7) + " ";
    CMyLexer lexer;
    const char *lists[2] = {list.c_str(), nullptr};
    lexer.SetKeywords(lists);
    EXPECT_TRUE(lexer.IsKeyword(0, "w0"));
    EXPECT_TRUE(lexer.IsKeyword(0, "W699993"));
    EXPECT_FALSE(lexer.IsKeyword(0, "W699994"));
    EXPECT_FALSE(lexer.IsKeyword(0, "W1"));
}

}  // namespace
