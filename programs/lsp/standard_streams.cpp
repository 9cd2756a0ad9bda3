// SPDX-License-Identifier: MIT
// Raw standard input and output, on POSIX systems and on Windows.
#include "lsp/standard_streams.h"

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace formulalex::lsp {

void UseBinaryStreams() {
#if defined(_WIN32)
    // In text mode Windows would write each line feed as CR LF, so more bytes would go out than
    // WriteOutput was given.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::size_t ReadInput(char *bytes, std::size_t most) {
#if defined(_WIN32)
    DWORD n = 0;
    // A failed read, such as from a pipe whose writer has closed, is reported as the end of input.
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, static_cast<DWORD>(most), &n, nullptr))
        return 0;
    return n;
#else
    for (;;) {
        const ssize_t n = read(0, bytes, most);
        if (n >= 0) return static_cast<std::size_t>(n);
        // A signal that interrupts the wait is no end of input, so the read is tried again; other
        // errors do end it.
        if (errno != EINTR) return 0;
    }
#endif
}

bool InputWaiting() {
#if defined(_WIN32)
    DWORD available = 0;
    // Not a pipe (a file): reads never wait long.
    if (!PeekNamedPipe(GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &available, nullptr))
        return true;
    return available > 0;
#else
    pollfd p{0, POLLIN, 0};
    // The zero timeout makes this return at once; a hang-up also counts as an event.
    return poll(&p, 1, 0) > 0;
#endif
}

bool WriteOutput(const char *bytes, std::size_t length) {
    return std::fwrite(bytes, 1, length, stdout) == length;
}

bool FlushOutput() { return std::fflush(stdout) == 0; }

}  // namespace formulalex::lsp
