// SPDX-License-Identifier: MIT
// Arguments, file names and the console in UTF-8 (the wide functions on
// Windows).
#include "common/utf8_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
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

// Standard output and error that go to a console become a pipe, whose
// bytes a thread of its own writes to the console as UTF-16: the
// runtime's own writes to a console pass through the console's code page.
struct ConsoleRoute {
    HANDLE console = INVALID_HANDLE_VALUE;
    HANDLE pipe = nullptr;  // the read end
    HANDLE thread = nullptr;
    int saved[2] = {-1, -1};  // what descriptors 1 and 2 were, when routed
} route;

bool IsConsole(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// How many of the last bytes begin a UTF-8 character that the next read
// completes.
std::size_t IncompleteTail(const char *bytes, std::size_t size) {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char b = static_cast<unsigned char>(bytes[size - back]);
        if (b < 0x80) return 0;
        if (b >= 0xC0) {
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return length > back ? back : 0;
        }
    }
    return 0;
}

DWORD WINAPI WriteToConsole(LPVOID) {
    constexpr DWORD kRead = 4096;
    char bytes[kRead + 3];
    wchar_t wide[kRead + 3];
    std::size_t held = 0;  // the start of a character, from the last read
    for (bool open = true; open;) {
        DWORD n = 0;
        open = ReadFile(route.pipe, bytes + held, kRead, &n, nullptr) != 0;
        std::size_t size = held + n;
        held = open ? IncompleteTail(bytes, size) : 0;
        size -= held;
        // Bytes that are no UTF-8 (the programs write none) become U+FFFD.
        const int units = size == 0 ? 0
                                    : MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size),
                                                          wide, static_cast<int>(kRead + 3));
        for (DWORD done = 0, written = 0; done < static_cast<DWORD>(units); done += written)
            if (!WriteConsoleW(route.console, wide + done, static_cast<DWORD>(units) - done,
                               &written, nullptr) ||
                written == 0)
                break;
        std::memmove(bytes, bytes + size, held);
    }
    return 0;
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
    const bool routed[2] = {IsConsole(STD_OUTPUT_HANDLE), IsConsole(STD_ERROR_HANDLE)};
    if (!routed[0] && !routed[1]) return;
    // Both to one console: one pipe keeps their order.  A handle of its
    // own, since the descriptors' handles are closed when they are routed.
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, GetStdHandle(routed[0] ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
                         process, &route.console, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    HANDLE writing = nullptr;
    if (!CreatePipe(&route.pipe, &writing, nullptr, 0)) {
        CloseHandle(route.console);
        route = ConsoleRoute();
        return;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writing), _O_BINARY);
    if (descriptor >= 0)
        route.thread = CreateThread(nullptr, 0, WriteToConsole, nullptr, 0, nullptr);
    if (route.thread == nullptr) {
        // The output goes to the console as it is.
        if (descriptor >= 0) _close(descriptor);
        else CloseHandle(writing);
        CloseHandle(route.pipe);
        CloseHandle(route.console);
        route = ConsoleRoute();
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    for (int stream = 1; stream <= 2; ++stream) {
        if (!routed[stream - 1]) continue;
        route.saved[stream - 1] = _dup(stream);
        _dup2(descriptor, stream);
    }
    _close(descriptor);
    // Shown as it is written, as on the console itself.
    if (routed[0]) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

Utf8Console::~Utf8Console() {
    if (route.thread == nullptr) return;
    std::fflush(stdout);
    std::fflush(stderr);
    // The descriptors given back, the pipe has no writer left: the thread
    // writes what remains and ends.
    for (int stream = 1; stream <= 2; ++stream) {
        if (route.saved[stream - 1] < 0) continue;
        _dup2(route.saved[stream - 1], stream);
        _close(route.saved[stream - 1]);
    }
    WaitForSingleObject(route.thread, INFINITE);
    CloseHandle(route.thread);
    CloseHandle(route.pipe);
    CloseHandle(route.console);
    route = ConsoleRoute();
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
