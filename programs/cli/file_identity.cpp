// SPDX-License-Identifier: MIT
// Telling files apart by their identity (device and inode, or volume and index).
#include "cli/file_identity.h"

#include "common/utf8_system.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace formulalex::cli {

#if defined(_WIN32)

namespace {

// Fills identity only on success, so after false the caller's struct keeps its old values. The
// handle stays the caller's to close.
bool IdentifyHandle(HANDLE file, FileIdentity &identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || GetFileInformationByHandle(file, &info) == 0) return false;
    identity.volume = info.dwVolumeSerialNumber;
    // The cast must come before the shift: the high half is a 32-bit DWORD, and shifting that by
    // 32 is undefined. High 1 and low 2 give 0x100000002.
    identity.file = static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    // A directory's handle has the disk type too, so the attribute test is what keeps directories
    // from counting as regular.
    identity.regular =
        GetFileType(file) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    identity.pipe = GetFileType(file) == FILE_TYPE_PIPE;
    return true;
}

}  // namespace

bool Identify(const std::string &path, FileIdentity &identity) {
    // The standard input handle is only borrowed, so this path returns without closing it.
    if (path == "-") return IdentifyHandle(GetStdHandle(STD_INPUT_HANDLE), identity);
    // Opened for no access, only to ask; backup semantics let a directory open too.
    const HANDLE file = CreateFileW(common::WidePath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = IdentifyHandle(file, identity);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return known;
}

#else

bool Identify(const std::string &path, FileIdentity &identity) {
    struct stat info;
    // stat follows symbolic links, so a link and its target get the same identity and compare
    // equal.
    if ((path == "-" ? fstat(STDIN_FILENO, &info) : stat(path.c_str(), &info)) != 0) return false;
    identity.volume = static_cast<unsigned long long>(info.st_dev);
    identity.file = static_cast<unsigned long long>(info.st_ino);
    identity.regular = S_ISREG(info.st_mode);
    identity.pipe = S_ISFIFO(info.st_mode);
    return true;
}

#endif

}  // namespace formulalex::cli
