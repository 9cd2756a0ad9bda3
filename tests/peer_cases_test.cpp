// SPDX-License-Identifier: MIT
// Every peer (tests/support/peers) over the shared case tables.  The peers
// are what the differential tests, the fuzzers and the agreement check take
// for the truth, and the tables say what each rule gives: a rule changed in
// formula.l and its cases added, with a hand-written peer (the re2c one)
// left as it was, fails here, whatever the random corpora hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

#include "scan_helpers.h"
#include "support/peers/peer.h"

using namespace cases;

namespace {

struct Peer {
    const char *name;
    std::unique_ptr<peers::Peer> (*make)();
};

// gtest names a peer by its name, not its bytes.
void PrintTo(const Peer &peer, std::ostream *os) { *os << peer.name; }

const Peer kPeers[] = {
    {"flex_Cem", [] { return peers::MakeFlexCem(peers::Input::kWhole); }},
    {"flex_Cem_chunked", [] { return peers::MakeFlexCem(peers::Input::kChunked); }},
    {"flex_Cf", [] { return peers::MakeFlexFull(peers::Input::kWhole); }},
    {"flex_Cf_chunked", [] { return peers::MakeFlexFull(peers::Input::kChunked); }},
    {"re2c", [] { return peers::MakeRe2c(); }},
};

// The peer's tokens for a case: its text up to the first NUL, from its
// start condition, with its keyword lists (none on the tokenizer road).
std::vector<Tok> PeerTokens(peers::Peer &peer, const ScanCase &c) {
    peers::Keywords keywords;
    const bool lists = c.words0 != nullptr || c.words1 != nullptr;
    if (lists) keywords.Load(c.words0, c.words1);
    peer.Reset(c.input, c.start, lists ? &keywords : nullptr);
    std::vector<Tok> out;
    // Bounded, so that a peer that loops fails instead of hanging.
    for (int code; out.size() <= c.input.size() && (code = peer.Next()) != TOKEN_END;)
        out.push_back({code, std::string(peer.Text(), static_cast<std::size_t>(peer.Length()))});
    return out;
}

class PeerCases : public testing::TestWithParam<Peer> {};

TEST_P(PeerCases, GiveTheTablesTokens) {
    const std::unique_ptr<peers::Peer> peer = GetParam().make();
    if (peer == nullptr) {
        // Only the re2c peer can be missing: the build found no re2c.
        const char *require_all = std::getenv("FORMULALEX_REQUIRE_ALL");
        if (require_all != nullptr && std::string(require_all) == "1")
            FAIL() << "needs the Debian package re2c (deps/bench.txt); FORMULALEX_REQUIRE_ALL=1";
        GTEST_SKIP() << "needs the Debian package re2c (deps/bench.txt)";
    }
    for (const auto *table : {&GrammarCases(), &KeywordCases()}) {
        for (const ScanCase &c : *table) {
            EXPECT_EQ(PeerTokens(*peer, c), c.expected)
                << c.name << ": \"" << Escape(c.input) << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, PeerCases, testing::ValuesIn(kPeers),
                         [](const testing::TestParamInfo<Peer> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
