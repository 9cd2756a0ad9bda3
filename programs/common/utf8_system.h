// SPDX-License-Identifier: MIT
// The programs meet the system in UTF-8: their arguments, the names of the
// files they open and what they write to a console.  Elsewhere the system's
// own bytes are taken as they are.  On Windows the narrow forms are in the
// ANSI code page, which cannot hold most names (均线.fml under a Western
// code page becomes ??.fml), so the arguments come from the wide command
// line and every file is opened by its wide name.  All that is
// Windows-only lives here.
#ifndef FORMULALEX_COMMON_UTF8_SYSTEM_H
#define FORMULALEX_COMMON_UTF8_SYSTEM_H

#include <cstdio>
#include <string>
#include <vector>

namespace formulalex::common {

// The program's arguments in UTF-8, the program's name first, as main
// takes them; they live as long as the object.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char **argv);
    Utf8Arguments(const Utf8Arguments &) = delete;
    Utf8Arguments &operator=(const Utf8Arguments &) = delete;

    int argc() const { return static_cast<int>(arguments_.size()); }
    char **argv() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char *> pointers_;  // into arguments_, then a null pointer
};

// While it lives, a Windows console that standard output or standard
// error writes to shows the program's UTF-8 as characters, whatever the
// console's code page: what the program writes there is written to the
// console as UTF-16 (WriteConsoleW), in the order it was written, and
// each write is shown at once.  Redirected output, and every output
// elsewhere, gets the bytes as they are.  Made first thing in main, and
// gone once the program has written everything.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console &) = delete;
    Utf8Console &operator=(const Utf8Console &) = delete;
};

// std::fopen and std::remove for a path in UTF-8.
std::FILE *OpenFile(const std::string &path, const char *mode);
bool RemoveFile(const std::string &path);

// The directory of the running program in UTF-8, with a trailing
// separator; empty when it cannot be told.
std::string ProgramDirectory();

// File arguments as a Windows program's users expect them: their shells
// hand `*.fml` over as it is, so `*` (any characters) and `?` (one) in
// the last part of a path are expanded here, to the names in that
// directory that match in any letter case, sorted so (".", ".." never).
// Neither character can be part of a Windows file name, so nothing is
// lost: a pattern that matches nothing stays as it is, and its read then
// fails as any missing file's does.  Elsewhere the shell has expanded
// them, and the arguments are returned unchanged.
std::vector<std::string> ExpandWildcards(const std::vector<std::string> &arguments);

#if defined(_WIN32)
// UTF-8 and the system's UTF-16, each way; a byte or a unit that is no
// character becomes U+FFFD.
std::wstring WidePath(const std::string &utf8);
std::string Utf8FromWide(const wchar_t *wide, std::size_t length);
#endif

}  // namespace formulalex::common

#endif
