// SPDX-License-Identifier: MIT
// Finding the default keyword lists at run time, and reading keyword files.
#include "common/default_keywords.h"

#include <cstdio>

#include "common/utf8_system.h"

namespace formulalex::common {

namespace {

// Opening the file for reading is the test, so one that is there but cannot be opened counts as
// absent.
bool Exists(const std::string &path) {
    std::FILE *file = OpenFile(path, "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

}  // namespace

// Any `set` but 0 names the second list. "../share" is joined on with no separator, so
// ProgramDirectory() has to end its result with one.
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
    // A read that fails part way may leave bytes in `words`, hence the fresh empty string: callers
    // get no half list.
    if (path.empty() || ReadKeywordFile(path, words, nul_offset) != ReadStatus::kRead)
        return std::string();
    return words;
}

}  // namespace formulalex::common
