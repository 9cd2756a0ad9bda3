// SPDX-License-Identifier: MIT
// The per-token and batch roads of the library and of the peers.
#include "host_roads.h"

#include <cstring>

namespace roads {

// Makes and frees a lexer on each call, so its setup is part of the work; the closing TOKEN_END is
// not tallied.
Tally HostTokenize(const host::Library &library, const std::string &text) {
    Tally tally;
    void *lexer = library.LexInit();
    library.SetLexString(lexer, text.c_str());
    while (library.YYLex(lexer) != TOKEN_END) {
        // YYLeng takes no token argument, so it has to be read before the next YYLex call.
        tally.bytes += static_cast<std::size_t>(library.YYLeng(lexer));
        ++tally.tokens;
    }
    library.LexUninit(lexer);
    return tally;
}

Tally PeerTokenize(const std::string &text, peers::Peer &peer) {
    peer.Reset(text, 0, nullptr);
    const peers::Peer::Count count = peer.CountTokens();
    // Filled by position: tokens first, then bytes, as Tally declares them.
    return Tally{count.tokens, count.bytes};
}

Tally HostBatches(const host::Library &library, formulalex_scanner *scanner,
                  const std::string &text, Batch &batch) {
    Tally tally;
    // strlen, not text.size(), stops at the first NUL, as the per-token road's bare C string does.
    library.set_text(scanner, text.c_str(), std::strlen(text.c_str()));
    for (std::size_t n; (n = library.next_tokens(scanner, batch.codes.data(), batch.offsets.data(),
                                                 batch.lengths.data(), batch.capacity())) > 0;) {
        tally.tokens += n;
        // Assigned, not added: the end of the last token so far. Offset 10 and length 3 give 13,
        // including any gaps between tokens. n > 0 keeps n - 1 in range.
        tally.bytes = batch.offsets[n - 1] + batch.lengths[n - 1];
    }
    return tally;
}

Tally PeerBatches(const std::string &text, peers::Peer &peer, Batch &batch) {
    Tally tally;
    peer.Reset(text, 0, nullptr);
    // Each pass overwrites the arrays from index 0, so only the first n entries are current.
    for (std::size_t n; (n = peer.NextTokens(batch.codes.data(), batch.offsets.data(),
                                             batch.lengths.data(), batch.capacity())) > 0;) {
        tally.tokens += n;
        tally.bytes = batch.offsets[n - 1] + batch.lengths[n - 1];
    }
    return tally;
}

}  // namespace roads
