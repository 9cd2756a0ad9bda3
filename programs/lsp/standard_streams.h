// SPDX-License-Identifier: MIT
// Standard input and output as raw bytes: blocking reads, a look at whether
// input is waiting, and writes flushed at the end of each message.
#ifndef FORMULALEX_LSP_STANDARD_STREAMS_H
#define FORMULALEX_LSP_STANDARD_STREAMS_H

#include <cstddef>

namespace formulalex::lsp {

// Binary mode on Windows; nothing elsewhere.
void UseBinaryStreams();

// Waits for input and reads up to `most` bytes; 0 at the end of input.
std::size_t ReadInput(char *bytes, std::size_t most);

// True when a read would not wait (input is waiting, or it has ended).
bool InputWaiting();

// Writes all of the bytes (to the stream's buffer); false when output failed.
bool WriteOutput(const char *bytes, std::size_t length);
// Sends on what was written; false when output failed.
bool FlushOutput();

}  // namespace formulalex::lsp

#endif
