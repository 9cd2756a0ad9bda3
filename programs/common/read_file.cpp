// SPDX-License-Identifier: MIT
// Reading a file or standard input whole, up to a size limit (and, when asked,
// its first NUL).
#include "common/read_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/utf8_system.h"

namespace formulalex::common {

namespace {

// Closes a file the reader opened; standard input stays open.
struct Close {
    void operator()(std::FILE *file) const {
        if (file != stdin) std::fclose(file);
    }
};

// The size of an open regular file, or 0 when it is none (then the text
// grows as it comes).
std::size_t RegularFileSize(std::FILE *file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
    return static_cast<std::size_t>(info.st_size);
}

}  // namespace

ReadStatus ReadText(const std::string &path, std::size_t most, std::string &bytes,
                    std::size_t *nul_offset) {
    if (nul_offset != nullptr) *nul_offset = std::string::npos;
    std::unique_ptr<std::FILE, Close> in(path == "-" ? stdin : OpenFile(path, "rb"));
    if (in == nullptr) return ReadStatus::kFailed;
    // A regular file larger than the bound is refused by its size, unread.
    const std::size_t size = RegularFileSize(in.get());
    if (size > most) return ReadStatus::kTooLarge;
    bytes.reserve(size);
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) {
        const char *nul = nul_offset == nullptr
                              ? nullptr
                              : static_cast<const char *>(std::memchr(chunk, '\0', n));
        const std::size_t keep = nul == nullptr ? n : static_cast<std::size_t>(nul - chunk);
        if (keep > most - bytes.size()) return ReadStatus::kTooLarge;
        bytes.append(chunk, keep);
        if (nul != nullptr) {
            *nul_offset = bytes.size();
            return ReadStatus::kRead;
        }
    }
    if (!std::ferror(in.get())) return ReadStatus::kRead;
    const int error = errno;
    in.reset();
    errno = error;
    return ReadStatus::kFailed;
}

}  // namespace formulalex::common
