// SPDX-License-Identifier: MIT
// Fuzz target: SetKeywords and IsKeyword against an independent, naive
// reading of the keyword rules (peers::Keywords: split at spaces, keep as
// given, upper-case the name, compare with every entry).  The input is cut
// at NUL bytes into word lists and queries; one or two SetKeywords calls,
// with null lists among them, load the sets.
#include <algorithm>
#include <cstring>

#include "formulalex.h"
#include "fuzz_support.h"
#include "scanner/scanner.h"

namespace {

std::vector<std::string> Pieces(const std::string &bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\0') {
            out.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string Piece(const std::vector<std::string> &pieces, std::size_t i) {
    return i < pieces.size() ? pieces[i] : std::string();
}

// Queries that can hit: every entry of the lists as given, lower-cased,
// and with a byte more or less.
void AddEntryQueries(const std::string &list, std::vector<std::string> &queries) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != ' ') continue;
        const std::string entry = list.substr(start, i - start);
        start = i + 1;
        if (entry.empty()) continue;
        std::string lower = entry;
        for (char &c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        queries.push_back(entry);
        queries.push_back(lower);
        queries.push_back(entry + "A");
        queries.push_back(entry.substr(0, entry.size() - 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    const unsigned flags = in.Byte();
    const std::vector<std::string> pieces = Pieces(in.Rest());

    // Round one loads pieces 0 and 1; round two (if chosen) pieces 2 and 3.
    // A null list leaves its set as it was; the other list is read whatever
    // it holds.
    formulalex::CMyLexer lexer;
    std::string effective[2];
    bool loaded[2] = {false, false};
    const int rounds = (flags & 16) ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        const unsigned nulls = flags >> (2 * round);
        const std::string list0 = Piece(pieces, 2 * round), list1 = Piece(pieces, 2 * round + 1);
        const char *lists[2] = {(nulls & 1) ? nullptr : list0.c_str(),
                                (nulls & 2) ? nullptr : list1.c_str()};
        if ((flags & 32) && round == 0) lexer.SetKeywords(nullptr);  // changes nothing
        lexer.SetKeywords(lists);
        for (int set = 0; set < 2; ++set) {
            if (lists[set] == nullptr) continue;
            effective[set] = lists[set];
            loaded[set] = true;
        }
    }
    peers::Keywords only0, only1;
    only0.Load(loaded[0] ? effective[0].c_str() : nullptr, nullptr);
    only1.Load(nullptr, loaded[1] ? effective[1].c_str() : nullptr);

    std::vector<std::string> queries(
        pieces.begin() + std::min<std::size_t>(pieces.size(), 2 * rounds), pieces.end());
    AddEntryQueries(effective[0], queries);
    AddEntryQueries(effective[1], queries);
    queries.push_back("");
    for (const std::string &q : queries) {
        const bool in0 = only0.NameCode(q.c_str()) == TOKEN_KEYWORD1;
        const bool in1 = only1.NameCode(q.c_str()) == TOKEN_KEYWORD2;
        FUZZ_CHECK(lexer.IsKeyword(0, q.c_str()) == in0, "set 0, query of %zu bytes", q.size());
        FUZZ_CHECK(lexer.IsKeyword(1, q.c_str()) == in1, "set 1, query of %zu bytes", q.size());
        FUZZ_CHECK(!lexer.IsKeyword(2, q.c_str()) && !lexer.IsKeyword(-1, q.c_str()),
                   "no set but 0 and 1");
    }
    return 0;
}
