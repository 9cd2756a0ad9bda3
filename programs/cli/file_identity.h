// SPDX-License-Identifier: MIT
// Telling files apart by identity, not by the spelling of their paths: the
// device and inode of a file, or on Windows its volume and file index.
#ifndef FORMULALEX_CLI_FILE_IDENTITY_H
#define FORMULALEX_CLI_FILE_IDENTITY_H

#include <string>

namespace formulalex::cli {

struct FileIdentity {
    unsigned long long volume = 0;
    unsigned long long file = 0;
    bool regular = false;  // a regular file (disk file), which opening for writing empties
    bool pipe = false;     // a named pipe: one reader and one writer meet there

    bool operator==(const FileIdentity &other) const {
        return volume == other.volume && file == other.file;
    }
};

// The identity of the file at `path` ("-": the file open as standard
// input); false when there is no such file or it cannot be told.
bool Identify(const std::string &path, FileIdentity &identity);

}  // namespace formulalex::cli

#endif
