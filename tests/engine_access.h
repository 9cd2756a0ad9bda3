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

    // States no scan reaches, made by hand after a first token, in which the
    // next refill fails.
    // The scan position two bytes past the end-of-buffer marks.
    static void MissEndOfBuffer(CMyLexer &l) { ScanPos(l) = Buffer(l)->ch_buf + HeldBytes(l) + 2; }
    // A partial token filling a buffer that already has the largest capacity
    // a 32-bit length allows: the record is made to claim that size, all of
    // it held; nothing is read.
    static void FillLargestBuffer(CMyLexer &l) {
        InputBuffer *b = Buffer(l);
        b->buf_size = kMaxBufferSize;
        b->eof_status = EOF_NOT_SEEN;
        l.yytext = b->ch_buf + 1;
        HeldBytes(l) = b->buf_size - 1;
        ScanPos(l) = b->ch_buf + b->buf_size;
    }
};

}  // namespace formulalex

#endif
