// SPDX-License-Identifier: MIT
// The file that -o names, written so that no run can spoil it: the output
// goes to a new file beside it, which takes the file's place only once the
// run has written all of it.  A run that fails, or is ended by a signal,
// leaves the file as it was (and removes its own new file); two runs that
// write one file at once leave the whole output of one of them.  A named
// pipe or a device is written as it is, since it cannot be replaced.
#ifndef FORMULALEX_CLI_OUTPUT_FILE_H
#define FORMULALEX_CLI_OUTPUT_FILE_H

#include <cstdio>
#include <string>

namespace formulalex::cli {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // a file not committed is removed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Opens the output for `path`; false with errno set when it cannot be.
    bool Open(const std::string &path);
    std::FILE *stream() const { return stream_; }

    // Flushes and closes the output and puts it in its place; false with
    // errno set when the writing or the renaming failed (the file named by
    // -o is then as it was).
    bool Commit();

private:
    void Discard();

    std::FILE *stream_ = nullptr;
    std::string path_, temporary_;  // temporary_ empty: written in place
};

}  // namespace formulalex::cli

#endif
