// SPDX-License-Identifier: MIT
// Writing the -o file through a new file beside it, renamed into place.
#include "cli/output_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/utf8_system.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace formulalex::cli {

namespace {

using common::OpenFile;
using common::RemoveFile;
#if defined(_WIN32)
using common::WidePath;
#endif

// The new file of the run, for the signal handler to remove: a run has one
// output.  A fixed buffer, so that the handler touches nothing that may be
// changing; on Windows the wide name.
#if defined(_WIN32)
wchar_t pending[32768];
#else
char pending[4096];
#endif
volatile std::sig_atomic_t has_pending = 0;

extern "C" void RemovePendingAndDie(int signal) {
    if (has_pending) {
#if defined(_WIN32)
        DeleteFileW(pending);
#else
        unlink(pending);
#endif
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Remember(const std::string &temporary) {
#if defined(_WIN32)
    const std::wstring name = WidePath(temporary);
#else
    const std::string &name = temporary;
#endif
    if (name.size() >= sizeof pending / sizeof pending[0]) return;
    std::memcpy(pending, name.c_str(), (name.size() + 1) * sizeof pending[0]);
    has_pending = 1;
    for (const int signal : {
             SIGINT, SIGTERM
#if !defined(_WIN32)
                 ,
                 SIGHUP, SIGPIPE
#endif
         })
        std::signal(signal, RemovePendingAndDie);
}

void Forget() { has_pending = 0; }

// True when `path` names something that cannot be replaced by renaming a
// file onto it: a pipe or a device (a path that does not exist yet, or a
// regular file, can).
bool WrittenInPlace(const std::string &path) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;  // a device such as NUL
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return !disk;
#else
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
#endif
}

// Creates a new file beside `path` for writing; its name in `temporary`.
std::FILE *CreateBeside(const std::string &path, std::string &temporary) {
#if defined(_WIN32)
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".~formulalex-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(attempt);
        const HANDLE file = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            errno = EACCES;
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
        if (fd < 0) {
            CloseHandle(file);
            RemoveFile(temporary);
            return nullptr;
        }
        return _fdopen(fd, "wb");
    }
    errno = EEXIST;
    return nullptr;
#else
    std::string name = path + ".formulalex-XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) return nullptr;
    temporary = name;
    // The permissions the file has, or a new file would get.
    struct stat info;
    mode_t mode;
    if (stat(path.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    std::FILE *stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
    }
    return stream;
#endif
}

bool Replace(const std::string &from, const std::string &to) {
#if defined(_WIN32)
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = EACCES;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool OutputFile::Open(const std::string &path) {
    path_ = path;
    if (WrittenInPlace(path)) {
        stream_ = OpenFile(path, "wb");
        return stream_ != nullptr;
    }
    stream_ = CreateBeside(path, temporary_);
    if (stream_ == nullptr) {
        temporary_.clear();
        return false;
    }
    Remember(temporary_);
    return true;
}

bool OutputFile::Commit() {
    if (stream_ == nullptr) return true;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = errno;
    const bool closed = std::fclose(stream_) == 0;
    if (!closed && written) error = errno;
    stream_ = nullptr;
    if (temporary_.empty()) {
        errno = error;
        return written && closed;
    }
    bool placed = written && closed && Replace(temporary_, path_);
    if (!placed) {
        if (written && closed) error = errno;
        Discard();
        errno = error;
        return false;
    }
    Forget();
    temporary_.clear();
    return true;
}

void OutputFile::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (temporary_.empty()) return;
    RemoveFile(temporary_);
    Forget();
    temporary_.clear();
}

OutputFile::~OutputFile() { Discard(); }

}  // namespace formulalex::cli
