// SPDX-License-Identifier: MIT
// The engine's tests look inside a scanner: its buffer, its scan position and
// the engine's own steps, which are private to the scanner class.
#ifndef FORMULALEX_TESTS_ENGINE_ACCESS_H
#define FORMULALEX_TESTS_ENGINE_ACCESS_H

#include <string>

#include "scanner/scanner.h"

namespace formulalex {

struct EngineAccess {
    using RefillResult = CMyLexer::RefillResult;
    static constexpr RefillResult REFILL_FAILED = CMyLexer::REFILL_FAILED;

    static InputBuffer *Buffer(CMyLexer &l) { return l.yy_current_buffer; }
    static char *&ScanPos(CMyLexer &l) { return l.yy_scan_pos; }
    static std::int32_t &HeldBytes(CMyLexer &l) { return l.yy_n_chars; }
    static const std::string &Text(const CMyLexer &l) { return l.lex_string; }
    static RefillResult Refill(CMyLexer &l) { return l.RefillBuffer(); }
    static InputBuffer *CreateBuffer(CMyLexer &l, std::int32_t size) {
        return l.YY_CMyLexer_CREATE_BUFFER(size);
    }
};

}  // namespace formulalex

#endif
