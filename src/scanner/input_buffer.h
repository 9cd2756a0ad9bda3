// SPDX-License-Identifier: MIT
// The input buffer record: the bytes being scanned, with two NUL end markers
// after them.
//
// Layout of ch_buf while the buffer is current (n = the scanner's yy_n_chars):
//   [0]          the byte before the first held byte (a line feed when fresh);
//                the automaton never looks at it
//   [1, n)       input bytes: the partial token moved down by the last refill,
//                then the bytes just read
//   [n], [n+1]   NUL, NUL: the first sends the automaton to its end-of-buffer
//                state, the second makes that state jam
// The text itself never contains a NUL, so every NUL met is the marker.
#ifndef FORMULALEX_SCANNER_INPUT_BUFFER_H
#define FORMULALEX_SCANNER_INPUT_BUFFER_H

#include <cstdint>

namespace formulalex {

// How far the reads have come: whether the end of the input has been met.
enum EofStatus : std::int32_t {
    EOF_NOT_SEEN = 0,  // no read has come back empty
    EOF_PENDING = 1,   // a read came back empty while a partial token was held
    EOF_DONE = 2,      // the end of the input has been reached
};

struct InputBuffer {
    char *ch_buf;           // buf_size + 2 bytes, owned
    char *buf_pos;          // where scanning of this buffer starts
    std::int32_t buf_size;  // capacity; grows only for tokens that do not fit
    std::int32_t n_chars;   // bytes held, position 0 included
    EofStatus eof_status;   // whether a read has come back empty
};

}  // namespace formulalex

#endif
