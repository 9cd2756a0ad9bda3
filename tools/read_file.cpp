/*
 * Reads a stream in chunks until fread returns nothing, then tells end of file from error.
 */
#include "read_file.h"

#include <cerrno>
#include <cstdio>

namespace tool {

bool ReadAll(const std::string &path, std::string &bytes) {
    std::FILE *in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
    const bool ok = !std::ferror(in);
    // fclose may change errno, so the value is saved across it.
    const int error = errno;
    if (in != stdin) std::fclose(in);
    errno = error;
    return ok;
}

}  // namespace tool
