// SPDX-License-Identifier: MIT
// Arguments, file names and the console in UTF-8 (the wide functions on
// Windows).
#include "common/utf8_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace formulalex::common {

#if defined(_WIN32)

std::wstring WidePath(const std::string &utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return std::wstring();
    const int n = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, &wide[0], size);
    return wide;
}

std::string Utf8FromWide(const wchar_t *wide, std::size_t length) {
    if (length == 0 || length > INT_MAX / 3) return std::string();
    const int n = static_cast<int>(length);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, n, &utf8[0], size, nullptr, nullptr);
    return utf8;
}

namespace {

// The code page the console had, given back when the program ends.
volatile UINT saved_code_page = 0;

BOOL WINAPI GiveBackCodePage(DWORD) {
    if (saved_code_page != 0) SetConsoleOutputCP(saved_code_page);
    return FALSE;  // the usual handling (the end of the program) goes on
}

bool IsConsole(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

std::wstring Upper(std::wstring text) {
    if (!text.empty() && text.size() <= MAXDWORD)
        CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The end of the character that begins at `i`: a surrogate pair is one.
std::size_t NextChar(const std::wstring &text, std::size_t i) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    return i + (pair ? 2 : 1);
}

// `*` any characters, `?` one character, anything else itself; both
// texts upper-cased.  A `*` that fails is retried one character further
// on, so the work is at most the product of the two lengths.
bool Matches(const std::wstring &pattern, const std::wstring &name) {
    std::size_t p = 0, n = 0;
    std::size_t star = std::wstring::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = ++p;
            star_n = n;
        } else if (p < pattern.size() && pattern[p] == L'?') {
            p = NextChar(pattern, p);
            n = NextChar(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::wstring::npos) {
            p = star;
            n = star_n = NextChar(name, star_n);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

bool HasWildcard(const std::string &text) { return text.find_first_of("*?") != std::string::npos; }

// The matches of one argument, sorted; none when nothing matches.
std::vector<std::string> Expand(const std::string &argument) {
    const std::size_t slash = argument.find_last_of("\\/:");
    const std::string directory = slash == std::string::npos ? "" : argument.substr(0, slash + 1);
    std::vector<std::string> found;
    // Only the last part may hold wildcards, as for the system's own
    // search.
    if (HasWildcard(directory)) return found;
    const std::wstring pattern = Upper(WidePath(argument.substr(directory.size())));
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(WidePath(directory + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    // Each name, and the key it is sorted by.
    std::vector<std::pair<std::wstring, std::wstring>> names;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        // Searched here, not by the system's pattern: that matches the
        // short 8.3 names too, so *.fml would find foo.fmlx (FOO~1.FML).
        std::wstring key = Upper(name);
        if (Matches(pattern, key)) names.emplace_back(std::move(key), name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    for (const auto &name : names)
        found.push_back(directory + Utf8FromWide(name.second.data(), name.second.size()));
    return found;
}

}  // namespace

Utf8Arguments::Utf8Arguments(int argc, char **argv) {
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        // Without a wide command line, the narrow one is all there is.
        arguments_.assign(argv, argv + argc);
    } else {
        for (int i = 0; i < count; ++i)
            arguments_.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
        LocalFree(wide);
    }
    for (std::string &argument : arguments_) pointers_.push_back(&argument[0]);
    pointers_.push_back(nullptr);
}

Utf8Console::Utf8Console() {
    if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE)) return;
    const UINT code_page = GetConsoleOutputCP();
    if (code_page == 0 || code_page == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    saved_code_page = code_page;
    SetConsoleCtrlHandler(GiveBackCodePage, TRUE);
}

Utf8Console::~Utf8Console() {
    if (saved_code_page == 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(saved_code_page);
    SetConsoleCtrlHandler(GiveBackCodePage, FALSE);
    saved_code_page = 0;
}

std::FILE *OpenFile(const std::string &path, const char *mode) {
    std::FILE *file = _wfopen(WidePath(path).c_str(), WidePath(mode).c_str());
    // A pattern that matched nothing names no file, whatever the system
    // thinks of its characters.
    if (file == nullptr && errno == EINVAL && HasWildcard(path)) errno = ENOENT;
    return file;
}

bool RemoveFile(const std::string &path) { return _wremove(WidePath(path).c_str()) == 0; }

std::string ProgramDirectory() {
    std::vector<wchar_t> path(32768);
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return "";
    const std::string program = Utf8FromWide(path.data(), n);
    const std::size_t slash = program.find_last_of("\\/");
    return slash == std::string::npos ? "" : program.substr(0, slash + 1);
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string> &arguments) {
    std::vector<std::string> expanded;
    for (const std::string &argument : arguments) {
        std::vector<std::string> found;
        if (HasWildcard(argument)) found = Expand(argument);
        if (found.empty()) expanded.push_back(argument);
        else expanded.insert(expanded.end(), found.begin(), found.end());
    }
    return expanded;
}

#else

Utf8Arguments::Utf8Arguments(int argc, char **argv) : arguments_(argv, argv + argc) {
    for (std::string &argument : arguments_) pointers_.push_back(&argument[0]);
    pointers_.push_back(nullptr);
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

std::FILE *OpenFile(const std::string &path, const char *mode) {
    return std::fopen(path.c_str(), mode);
}

bool RemoveFile(const std::string &path) { return std::remove(path.c_str()) == 0; }

std::string ProgramDirectory() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
    const std::string program(path.data(), static_cast<std::size_t>(n));
    const std::size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? "" : program.substr(0, slash + 1);
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string> &arguments) {
    return arguments;
}

#endif

}  // namespace formulalex::common
