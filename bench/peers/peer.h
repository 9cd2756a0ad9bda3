// Reference scanners built from the same rule file as the library, for the
// benchmarks (speed ratios) and the differential tests (an oracle).  Each
// peer tokenizes one text, from a chosen start condition, with keyword sets.
#ifndef FORMULALEX_BENCH_PEERS_PEER_H
#define FORMULALEX_BENCH_PEERS_PEER_H

#include <memory>
#include <string>
#include <vector>

namespace peers {

// Keyword sets by the plain reading of their rules: entries split at spaces
// and kept as given; a name is upper-cased (a to z only) and must equal an
// entry.  Written independently of keywords/ on purpose.
class Keywords {
public:
    void Load(const char *words0, const char *words1);
    int NameCode(const char *name) const;  // TOKEN_KEYWORD1, TOKEN_KEYWORD2 or TOKEN_NAME

private:
    std::vector<std::string> sets_[2];
};

class Scanner {
public:
    virtual ~Scanner() = default;
    // Starts scanning `text` up to its first NUL, in start condition
    // `start` (0 INITIAL, 1 SC_STRING, 2 SC_COMMENT).  `keywords` may be
    // null (every name is TOKEN_NAME) and must outlive the scan.
    virtual void Reset(const std::string &text, int start, const Keywords *keywords) = 0;
    virtual int Next() = 0;  // the next token code; 0 (TOKEN_END) at the end
    virtual const char *Text() const = 0;
    virtual int Length() const = 0;
};

// flex's own generated scanner: default compression (-Cem) and full tables (-Cf).
std::unique_ptr<Scanner> MakeFlexCem();
std::unique_ptr<Scanner> MakeFlexFull();

}  // namespace peers

#endif
