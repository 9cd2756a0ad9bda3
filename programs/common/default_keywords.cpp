// SPDX-License-Identifier: MIT
// Finding the default keyword lists at run time, and reading keyword files.
#include "common/default_keywords.h"

#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace formulalex::common {

namespace {

// The directory of the running program, with a trailing separator; empty
// when it cannot be told.  The program's own path, never a path from the
// build: /proc/self/exe on Linux, GetModuleFileNameW on Windows, given in
// the ANSI code page that the file functions here take (empty when the
// path has characters that code page lacks).
std::string ProgramDirectory() {
#if defined(_WIN32)
    std::vector<wchar_t> wide(32768);  // the longest path Windows has
    const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (n == 0 || n >= wide.size()) return "";
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                         static_cast<int>(n), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) return "";
    std::string program(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(n), &program[0],
                        size, nullptr, nullptr);
    const std::size_t slash = program.find_last_of("\\/");
#else
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
    const std::string program(path.data(), static_cast<std::size_t>(n));
    const std::size_t slash = program.find_last_of('/');
#endif
    return slash == std::string::npos ? "" : program.substr(0, slash + 1);
}

bool Exists(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

}  // namespace

std::string DefaultKeywordFile(int set) {
    const std::string name = set == 0 ? "keywords1.txt" : "keywords2.txt";
    const std::string program_dir = ProgramDirectory();
    if (program_dir.empty()) return "";
    const std::string path = program_dir + "../share/formulalex/" + name;
    return Exists(path) ? path : "";
}

ReadStatus ReadKeywordFile(const std::string &path, std::string &words, std::size_t &nul_offset) {
    return ReadText(path, kKeywordFileLimit, words, &nul_offset);
}

std::string DefaultKeywords(int set) {
    const std::string path = DefaultKeywordFile(set);
    std::string words;
    std::size_t nul_offset;
    if (path.empty() || ReadKeywordFile(path, words, nul_offset) != ReadStatus::kRead)
        return std::string();
    return words;
}

}  // namespace formulalex::common
