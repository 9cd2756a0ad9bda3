// SPDX-License-Identifier: MIT
// The failures that end a scan: each one's kind and its message, in one
// table.  Hosts may show the messages (the status text of the old editor
// protocol, formulalex_error), so they are kept word for word; the engine's
// own keep the wording of table-driven scanner generators.
#ifndef FORMULALEX_SCANNER_FAILURE_H
#define FORMULALEX_SCANNER_FAILURE_H

#include <cstddef>

namespace formulalex {

// What went wrong, for a caller that answers each kind its own way (the
// Lexilla object tells the editor of a failed allocation apart).
enum class FailureKind {
    kOutOfMemory,   // an allocation failed
    kTokenTooLong,  // a token longer than the largest buffer
    kFailedRead,    // the input hook failed, or claimed more than it was asked for
    kListTooLong,   // a keyword list longer than the bound (kMaxWordList)
    kInternal,      // a state that only a fault of the engine or its tables reaches
};

// X(name, kind, message): every failure, where it is raised, and its message.
#define FORMULALEX_FAILURES(X)                                                                  \
    /* the engine: the input buffer and its refills */                                          \
    X(kBufferMemory, kOutOfMemory, "out of dynamic memory in YY_CMyLexer_CREATE_BUFFER()")      \
    X(kGrowMemory, kOutOfMemory, "out of dynamic memory in RefillBuffer()")                     \
    X(kBufferOverflow, kTokenTooLong, "fatal error - scanner input buffer overflow")            \
    X(kReadFailed, kFailedRead, "YY_INPUT() in flex scanner failed")                            \
    X(kEndOfBufferMissed, kInternal, "fatal flex scanner internal error--end of buffer missed") \
    X(kNoActionFound, kInternal, "fatal flex scanner internal error--no action found")          \
    /* the scanner objects and the entry points, outside the engine */                          \
    X(kTextMemory, kOutOfMemory, "out of dynamic memory in SetText()")                          \
    X(kKeywordMemory, kOutOfMemory, "out of dynamic memory in SetKeywords()")                   \
    X(kKeywordListTooLong, kListTooLong, "keyword list longer than 4194304 bytes")              \
    X(kLexStringMemory, kOutOfMemory, "out of dynamic memory in SetLexString()")                \
    X(kLexMemory, kOutOfMemory, "out of dynamic memory in Lex()")                               \
    X(kCheckMemory, kOutOfMemory, "out of dynamic memory in Check()")

enum class ScanFailure {
#define FORMULALEX_FAILURE_NAME(name, kind, message) name,
    FORMULALEX_FAILURES(FORMULALEX_FAILURE_NAME)
#undef FORMULALEX_FAILURE_NAME
};

namespace failure_detail {

struct Row {
    FailureKind kind;
    const char *message;
};

inline constexpr Row kRows[] = {
#define FORMULALEX_FAILURE_ROW(name, kind, message) {FailureKind::kind, message},
    FORMULALEX_FAILURES(FORMULALEX_FAILURE_ROW)
#undef FORMULALEX_FAILURE_ROW
};

}  // namespace failure_detail

// The kind of `failure`.
constexpr FailureKind KindOf(ScanFailure failure) {
    return failure_detail::kRows[static_cast<std::size_t>(failure)].kind;
}

// The message of `failure`: a literal, which lives as long as the program.
constexpr const char *MessageOf(ScanFailure failure) {
    return failure_detail::kRows[static_cast<std::size_t>(failure)].message;
}

}  // namespace formulalex

#endif
