// Reading a whole input file.
#ifndef FORMULALEX_TOOLS_READ_FILE_H
#define FORMULALEX_TOOLS_READ_FILE_H

#include <string>

namespace tool {

// Appends the bytes of the file at `path` ("-": standard input) to `bytes`.
// On failure returns false with errno telling why.
bool ReadAll(const std::string &path, std::string &bytes);

}  // namespace tool

#endif
