// SPDX-License-Identifier: MIT
// Reading an input or keyword file, with a bound (a keyword file up to its
// first NUL).
#ifndef FORMULALEX_COMMON_READ_FILE_H
#define FORMULALEX_COMMON_READ_FILE_H

#include <cstddef>
#include <string>

namespace formulalex::common {

enum class ReadStatus {
    kRead,      // the whole file, or the bytes before its first NUL
    kTooLarge,  // more than the bound (with no NUL before it, when reading stops there)
    kFailed,    // errno tells why
};

// Reads the file at `path` ("-": standard input) into `bytes`, NUL bytes
// and all.  Given `nul_offset`, reading stops at the first NUL byte, which
// is left out, and *nul_offset is its offset (std::string::npos when none
// came).  Reading stops as well once the file has shown more than `most`
// bytes, so no input (a device, an endless pipe) is read without end; a
// regular file larger than `most` is refused by its size before a byte of
// it is read.  A regular file's bytes are held in one block of its size,
// not grown by doubling.
ReadStatus ReadText(const std::string &path, std::size_t most, std::string &bytes,
                    std::size_t *nul_offset = nullptr);

}  // namespace formulalex::common

#endif
