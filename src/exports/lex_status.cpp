// SPDX-License-Identifier: MIT
// The status text of the old editor protocol.  It is process-wide, since the
// protocol's GetLexerStatusText names no document.  Only the address of a
// message with static storage (failure.h) is kept, in an atomic, so Lex calls of several
// editors may fail at once and a reader always sees one whole message.
#include "exports/lex_status.h"

#include <atomic>
#include <cstring>

namespace formulalex::exports {

namespace {
std::atomic<const char *> status_text{""};
}  // namespace

void RecordLexFailure(ScanFailure failure) { RecordLexStatus(MessageOf(failure)); }

void RecordLexStatus(const char *message) { status_text.store(message); }

void CopyLexStatus(char *text, int length) {
    if (text == nullptr || length < 1) return;
    const char *status = status_text.load();
    const std::size_t room = static_cast<std::size_t>(length) - 1;
    const std::size_t size = std::strlen(status);
    const std::size_t copied = size < room ? size : room;
    std::memcpy(text, status, copied);
    text[copied] = '\0';
}

}  // namespace formulalex::exports
