// The agreement check at small sizes, run by CTest: every peer gives the
// library's tokens on every corpus, on the tokenizer road and the editor
// road (from INITIAL, inside a comment and inside a string).  The benchmark
// program runs the same check at full size before it times anything.
#include <cstdio>

#include "agreement.h"
#include "corpus.h"

int main() {
    std::vector<corpus::Text> suite = corpus::Suite({1024, 64 * 1024}, 64 * 1024);
    std::vector<std::pair<std::string, const std::string *>> texts;
    for (const corpus::Text &text : suite) texts.push_back({text.name, &text.bytes});
    // Edge texts: empty, one byte, tokens across the 8,192-byte reads.
    static const std::string edges[] = {"", "A", "{", "'", std::string(8191, 'x') + "COLORRED 1",
                                        std::string(20000, '9') + "abc"};
    for (const std::string &edge : edges) texts.push_back({"edge", &edge});
    const bool agree = agreement::CheckAll(texts);
    std::printf("%s: %zu texts, %zu peers\n", agree ? "all peers agree" : "DISAGREEMENT",
                texts.size(), agreement::AllPeers().size());
    return agree ? 0 : 1;
}
