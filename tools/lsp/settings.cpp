// Reading the server's settings and finding the shipped keyword lists.
#include "settings.h"

#include <set>
#include <sstream>

#include "read_file.h"
#include "statements.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

namespace lsp {

namespace {

// Reads the client's settings from JSON and finds the keyword lists shipped with the program.
// DefaultKeywords tries the share directory next to the program's own, then the source tree if its
// path was compiled in. ApplySettings changes the caller's settings as a whole or not at all.
// KeywordWords splits a list into distinct upper-case words.
std::string ProgramDirectory() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that fills the buffer was cut short, so it counts as unknown and the directory
    // becomes ".".
    std::string p(path, n < MAX_PATH ? n : 0);
#else
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminating zero, so n gives the length; a failure gives -1 and an empty
    // path.
    std::string p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
#endif
    const std::size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

bool ReadList(const std::string &path, std::string &words) {
    std::size_t nul;
    return tool::ReadText(path, std::size_t(1) << 20, words, nul) == tool::ReadStatus::kRead;
}

}  // namespace

std::string DefaultKeywords(int set) {
    // Sets count from 0 and files from 1: set 0 reads keywords1.txt.
    const std::string name = "/keywords" + std::to_string(set + 1) + ".txt";
    std::string words;
    if (ReadList(ProgramDirectory() + "/../share/formulalex" + name, words)) return words;
#ifdef FORMULALEX_SOURCE_DIR
    for (const char *dir : {"/data", "/examples"})
        if (ReadList(std::string(FORMULALEX_SOURCE_DIR) + dir + name, words)) return words;
#endif
    return std::string();
}

bool ApplySettings(const nlohmann::json &value, DocumentSettings &settings, std::string &error) {
    if (!value.is_object()) return true;
    // Accepts the section itself or an object that holds it under its name.
    const nlohmann::json &v = value.contains("formulalex") ? value["formulalex"] : value;
    if (!v.is_object()) return true;
    // Checked on a copy, so a bad keywords2 does not leave a new encoding behind.
    DocumentSettings next = settings;
    if (v.contains("encoding")) {
        const nlohmann::json &e = v["encoding"];
        const std::string name = e.is_string() ? UpperCase(e.get<std::string>()) : std::string();
        if (name == "UTF-8" || name == "UTF8") next.encoding = tool::Encoding::kUtf8;
        else if (name == "GBK" || name == "CP936") next.encoding = tool::Encoding::kGbk;
        else return error = "formulalex.encoding: utf-8 or gbk", false;
    }
    for (int set = 0; set < 2; ++set) {
        const std::string key = "keywords" + std::to_string(set + 1);
        if (!v.contains(key) || v[key].is_null()) continue;
        if (!v[key].is_string()) return error = "formulalex." + key + ": a string of words", false;
        next.scan.keywords[set] = v[key].get<std::string>();
    }
    settings = next;
    return true;
}

std::vector<std::string> KeywordWords(const std::string &list) {
    std::vector<std::string> words;
    std::set<std::string> seen;
    std::istringstream in(list);
    // The first occurrence sets the place: "if Then IF" gives IF, THEN.
    for (std::string word; in >> word;)
        if (seen.insert(UpperCase(word)).second) words.push_back(UpperCase(word));
    return words;
}

}  // namespace lsp
