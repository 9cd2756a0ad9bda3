// SPDX-License-Identifier: MIT
// Loading the library and looking up its entry points, as a host does.
#include "host_library.h"

#ifdef _WIN32
#include <windows.h>

#include "windows/host_checks.h"  // the DLL beside the program, found as the tests find it
#else
#include <dlfcn.h>
#endif

namespace host {

namespace {

#ifdef _WIN32
using Module = HMODULE;

Module Open(const std::string &path) {
    return LoadLibraryA((path.empty() ? host_checks::DllBesideThisProgram() : path).c_str());
}

// Through void (*)(): the one cast between function types that says so.
void (*Symbol(Module module, const char *name))() {
    return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
}

// GetLastError holds only the calling thread's latest code, so this has to follow the failed load
// before other system calls replace it.
std::string OpenError() { return "error " + std::to_string(GetLastError()); }
#else
using Module = void *;

// RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
// not a later call in mid-run. RTLD_LOCAL keeps its names from satisfying libraries loaded
// afterwards.
Module Open(const std::string &path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void (*Symbol(Module module, const char *name))() {
    return reinterpret_cast<void (*)()>(dlsym(module, name));
}

std::string OpenError() {
    // dlerror gives null when nothing has failed since it was last called, and a std::string must
    // not be built from null.
    const char *message = dlerror();
    return message != nullptr ? message : "unknown error";
}
#endif

template <typename F>
bool Find(Module module, const char *name, F &out, std::string &error) {
    // F is deduced from the Library field passed as `out`, so the field's declared signature is
    // the one used. Nothing checks it against the symbol found; name and field must be kept paired
    // by hand.
    out = reinterpret_cast<F>(Symbol(module, name));
    if (out == nullptr) error += std::string(error.empty() ? "" : ", ") + name + " not found";
    return out != nullptr;
}

}  // namespace

// A failed open returns before any field of `library` is written. After a failed lookup the fields
// found are set and the missing ones are null, so callers must test the result before calling
// through them.
bool Load(const std::string &path, Library &library, std::string &error) {
    error.clear();
    const Module module = Open(path);
    if (module == nullptr) {
        error = "cannot load " + (path.empty() ? std::string("formulalex.dll") : path) + ": " +
                OpenError();
        return false;
    }
    bool all = Find(module, "LexInit", library.LexInit, error);
    // `&=` does not short-circuit as `&&` would, so the remaining lookups still run and one error
    // lists each missing name, as in "YYText not found, YYLeng not found".
    all &= Find(module, "LexUninit", library.LexUninit, error);
    all &= Find(module, "SetLexString", library.SetLexString, error);
    all &= Find(module, "YYLex", library.YYLex, error);
    all &= Find(module, "YYText", library.YYText, error);
    all &= Find(module, "YYLeng", library.YYLeng, error);
    all &= Find(module, "formulalex_create", library.create, error);
    all &= Find(module, "formulalex_destroy", library.destroy, error);
    all &= Find(module, "formulalex_set_text", library.set_text, error);
    all &= Find(module, "formulalex_next_tokens", library.next_tokens, error);
    return all;
}

}  // namespace host
