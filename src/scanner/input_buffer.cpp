// SPDX-License-Identifier: MIT
// The input buffer: creation, refills through ReadInput (flex's
// yy_get_next_buffer), and growth for tokens longer than the buffer.
#include <cstdlib>
#include <cstring>

#include "scanner/scanner.h"

namespace formulalex {

InputBuffer *CMyLexer::YY_CMyLexer_CREATE_BUFFER(std::int32_t size) {
    // malloc rather than new: a failure must reach FatalError, not throw.
    // Two bytes more than the capacity, for the two end markers.
    auto *b = static_cast<InputBuffer *>(std::malloc(sizeof(InputBuffer)));
    char *bytes = static_cast<char *>(std::malloc(static_cast<std::size_t>(size) + 2));
    if (b == nullptr || bytes == nullptr) {
        std::free(b);
        std::free(bytes);
        Fail(ScanFailure::kBufferMemory);
        return nullptr;
    }
    b->buf_size = size;
    b->ch_buf = bytes;
    InitBuffer(b);
    return b;
}

void CMyLexer::InitBuffer(InputBuffer *b) {
    b->ch_buf[0] = '\n';
    b->ch_buf[1] = '\0';
    b->ch_buf[2] = '\0';
    b->n_chars = 1;
    b->buf_pos = b->ch_buf + 1;
    b->eof_status = EOF_NOT_SEEN;
}

void CMyLexer::LoadBufferState() {
    yy_n_chars = yy_current_buffer->n_chars;
    yytext = yy_scan_pos = yy_current_buffer->buf_pos;
    yy_hold_char = *yy_scan_pos;
}

void CMyLexer::DeleteBuffer(InputBuffer *b) {
    if (b == nullptr) return;
    if (b == yy_current_buffer) yy_current_buffer = nullptr;
    std::free(b->ch_buf);
    std::free(b);
}

// Doubles the capacity when a partial token fills the buffer (the last step
// up to kMaxBufferSize), so that a token of any length a 32-bit yyleng can
// give scans whole.  Called from RefillBuffer after the partial token has
// been moved to the front, so only yytext and yy_scan_pos point into the
// array, and RefillBuffer resets both.  False when the scan has failed: the
// buffer is at its largest, or the memory cannot be had.
bool CMyLexer::GrowBuffer() {
    InputBuffer *b = yy_current_buffer;
    if (b->buf_size >= kMaxBufferSize) {
        Fail(ScanFailure::kBufferOverflow);
        return false;
    }
    const std::int32_t size = b->buf_size > kMaxBufferSize / 2 ? kMaxBufferSize : b->buf_size * 2;
    char *grown = static_cast<char *>(std::realloc(b->ch_buf, static_cast<std::size_t>(size) + 2));
    if (grown == nullptr) {
        Fail(ScanFailure::kGrowMemory);
        return false;
    }
    b->ch_buf = grown;
    b->buf_pos = grown + 1;
    b->buf_size = size;
    return true;
}

CMyLexer::RefillResult CMyLexer::RefillBuffer() {
    if (in_place) return EndOfTextInPlace();
    InputBuffer *b = yy_current_buffer;
    char *buf = b->ch_buf;
    if (yy_scan_pos > buf + yy_n_chars + 1) {
        Fail(ScanFailure::kEndOfBufferMissed);
        return REFILL_FAILED;
    }

    // Move the partial token, with the byte before it, to the front.  A
    // token that spans several refills is already there.
    const std::int32_t moved = static_cast<std::int32_t>(yy_scan_pos - yytext);
    if (yytext - 1 != buf) std::memmove(buf, yytext - 1, static_cast<std::size_t>(moved));

    std::int32_t count = 0;
    if (b->eof_status == EOF_NOT_SEEN) {
        std::int32_t want = b->buf_size - moved - 1;
        if (want <= 0) {
            if (!GrowBuffer()) return REFILL_FAILED;
            buf = b->ch_buf;
            want = b->buf_size - moved - 1;
        }
        if (want > kMaxRead) want = kMaxRead;
        if (ReadInput(buf + moved, &yy_n_chars, want) < 0 || yy_n_chars < 0 || yy_n_chars > want) {
            Fail(ScanFailure::kReadFailed);
            return REFILL_FAILED;
        }
        count = yy_n_chars;
    }

    RefillResult result = REFILL_CONTINUE;
    if (count == 0) {
        if (moved == 1) {
            result = REFILL_END_OF_FILE;
            b->eof_status = EOF_DONE;
        } else {
            result = REFILL_LAST_MATCH;
            b->eof_status = EOF_PENDING;
        }
    }
    yy_n_chars = count + moved;
    b->n_chars = yy_n_chars;
    buf[yy_n_chars] = '\0';
    buf[yy_n_chars + 1] = '\0';
    yytext = buf + 1;
    return result;
}

// The text scanned in place is all there is, so the end marker met is the
// end of the text: the partial token, if any, is matched with the bytes
// held, as after a read that came back empty.
CMyLexer::RefillResult CMyLexer::EndOfTextInPlace() {
    if (yy_scan_pos > text_end + 1) {
        Fail(ScanFailure::kEndOfBufferMissed);
        return REFILL_FAILED;
    }
    if (yy_scan_pos - yytext == 1) {
        text_eof = EOF_DONE;
        return REFILL_END_OF_FILE;
    }
    text_eof = EOF_PENDING;
    return REFILL_LAST_MATCH;
}

char *CMyLexer::HeldEnd() const {
    return in_place ? text_end : yy_current_buffer->ch_buf + yy_n_chars;
}

// A text given while a text scanned in place is under way: the part not yet
// scanned (from yy_scan_pos, whose byte the end of the current token holds in
// yy_hold_char) and then the new text, in a storage of their own.  The
// current token keeps its place in the old storage until the next YYLex.
void CMyLexer::ContinueInPlace(const char *text, std::size_t length) {
    if (text_eof != EOF_NOT_SEEN) return;
    const std::size_t rest = static_cast<std::size_t>(text_end - yy_scan_pos);
    std::string joined;
    joined.reserve(InPlaceCapacity(rest + length));
    if (rest != 0) {
        joined.push_back(yy_hold_char);
        joined.append(yy_scan_pos + 1, rest - 1);
    }
    if (length != 0) joined.append(text, length);
    joined.push_back('\0');
    if (yy_init != 2) retired.swap(lex_string);
    lex_string.swap(joined);
    yy_scan_pos = lex_string.data();
    yy_hold_char = *yy_scan_pos;
    text_end = &lex_string.back();
    yy_init = 2;
}

}  // namespace formulalex
