// SPDX-License-Identifier: MIT
// Standard input and output as raw bytes: blocking reads, a look at whether
// input is waiting, and whole writes.
#ifndef FORMULALEX_LSP_STANDARD_STREAMS_H
#define FORMULALEX_LSP_STANDARD_STREAMS_H

#include <cstddef>
#include <string>

namespace lsp {

// Binary mode on Windows; nothing elsewhere.
void UseBinaryStreams();

// Waits for input and reads up to `most` bytes; 0 at the end of input.
std::size_t ReadInput(char *bytes, std::size_t most);

// True when a read would not wait (input is waiting, or it has ended).
bool InputWaiting();

// Writes all of `bytes` and flushes them; false when output failed.
bool WriteOutput(const std::string &bytes);

}  // namespace lsp

#endif
