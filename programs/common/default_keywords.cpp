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
// when it cannot be told.
std::string ProgramDirectory() {
    std::vector<char> path(4096);
#if defined(_WIN32)
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return "";
    const std::string program(path.data(), n);
    const std::size_t slash = program.find_last_of("\\/");
#else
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
    if (!program_dir.empty() && Exists(program_dir + "../share/formulalex/" + name))
        return program_dir + "../share/formulalex/" + name;
    const std::string source = std::string(FORMULALEX_SOURCE_DATA_DIR) + "/" + name;
    return Exists(source) ? source : "";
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
