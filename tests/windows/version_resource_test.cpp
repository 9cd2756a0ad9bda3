// SPDX-License-Identifier: MIT
// Reads the version resource of formulalex.dll back as Windows shows it
// (GetFileVersionInfo, VerQueryValue): the file and product versions, as
// numbers and as text, and the description.  They must be the version
// given on the command line, which is the project version of the build, and
// the one formulalex_version() of the loaded DLL answers.
//
//   version_resource_test VERSION [PATH-TO-formulalex.dll]
//
// Prints one line per failed check and closes with "N passed, M failed";
// the exit status is non-zero when any check failed.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_checks.h"

namespace {

using host_checks::Check;

// "1.2.3" as the four 16-bit parts of a fixed version: 1, 2, 3, 0.
bool Parts(const std::string &version, WORD (&parts)[4]) {
    unsigned a = 0, b = 0, c = 0;
    char end = 0;
    if (std::sscanf(version.c_str(), "%u.%u.%u%c", &a, &b, &c, &end) != 3) return false;
    parts[0] = static_cast<WORD>(a);
    parts[1] = static_cast<WORD>(b);
    parts[2] = static_cast<WORD>(c);
    parts[3] = 0;
    return true;
}

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
    return text;
}

void CheckResource(const std::string &path, const std::string &version) {
    WORD parts[4];
    if (!Check(Parts(version, parts), "the expected version " + version + " is MAJOR.MINOR.PATCH"))
        return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (!Check(size > 0, "GetFileVersionInfoSize finds a version resource in " + path)) return;
    std::vector<char> block(size);
    if (!Check(GetFileVersionInfoA(path.c_str(), 0, size, block.data()) != 0, "GetFileVersionInfo"))
        return;

    void *value = nullptr;
    UINT length = 0;
    if (Check(VerQueryValueA(block.data(), "\\", &value, &length) != 0 &&
                  length >= sizeof(VS_FIXEDFILEINFO),
              "the fixed file information")) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        const DWORD ms = MAKELONG(parts[1], parts[0]), ls = MAKELONG(parts[3], parts[2]);
        Check(fixed->dwSignature == 0xFEEF04BDu, "the fixed information's signature");
        Check(fixed->dwFileVersionMS == ms && fixed->dwFileVersionLS == ls,
              "file version " + Hex(fixed->dwFileVersionMS) + Hex(fixed->dwFileVersionLS) +
                  ", expected " + Hex(ms) + Hex(ls));
        Check(fixed->dwProductVersionMS == ms && fixed->dwProductVersionLS == ls,
              "product version " + Hex(fixed->dwProductVersionMS) + Hex(fixed->dwProductVersionLS) +
                  ", expected " + Hex(ms) + Hex(ls));
        Check(fixed->dwFileType == VFT_DLL, "the file type is a DLL");
    }

    // The strings of the first translation the resource lists.
    if (!Check(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) != 0 &&
                   length >= 2 * sizeof(WORD),
               "the resource lists a translation"))
        return;
    const WORD *translation = static_cast<const WORD *>(value);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation[0],
                  translation[1]);
    auto text = [&](const char *name) -> std::string {
        void *found = nullptr;
        UINT chars = 0;
        const std::string key = std::string(prefix) + name;
        if (VerQueryValueA(block.data(), key.c_str(), &found, &chars) == 0 || found == nullptr)
            return "(none)";
        return static_cast<const char *>(found);
    };
    Check(text("FileVersion") == version, "FileVersion " + text("FileVersion"));
    Check(text("ProductVersion") == version, "ProductVersion " + text("ProductVersion"));
    Check(text("ProductName") == "formulalex", "ProductName " + text("ProductName"));
    Check(text("OriginalFilename") == "formulalex.dll",
          "OriginalFilename " + text("OriginalFilename"));
    const std::string description = text("FileDescription");
    Check(description != "(none)" && !description.empty(), "FileDescription " + description);
}

// The version the loaded DLL gives is the resource's.
void CheckFunction(const std::string &path, const std::string &version) {
    HMODULE dll = LoadLibraryA(path.c_str());
    if (!Check(dll != nullptr, "LoadLibrary " + path)) return;
    using VersionFn = const char *(__cdecl *)();
    const auto function = reinterpret_cast<VersionFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(dll, "formulalex_version")));
    if (Check(function != nullptr, "GetProcAddress finds formulalex_version")) {
        const char *answer = function();
        Check(answer != nullptr && answer == version,
              std::string("formulalex_version() gives ") + (answer != nullptr ? answer : "null"));
    }
    FreeLibrary(dll);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: version_resource_test VERSION [PATH-TO-formulalex.dll]\n");
        return 2;
    }
    const std::string version = argv[1];
    const std::string path = argc > 2 ? argv[2] : host_checks::DllBesideThisProgram();
    std::printf("formulalex.dll version resource (%d-bit): %s, expecting %s\n",
                static_cast<int>(8 * sizeof(void *)), path.c_str(), version.c_str());
    CheckResource(path, version);
    CheckFunction(path, version);
    return host_checks::Summary();
}
