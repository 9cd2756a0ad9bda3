// SPDX-License-Identifier: MIT
// The library as a host program meets it: loaded at run time by its path
// (dlopen on Linux, LoadLibrary on Windows) and every entry point looked up
// by its plain name (dlsym, GetProcAddress), then called through those
// pointers, never through links the build made.
#ifndef FORMULALEX_BENCH_HOST_LIBRARY_H
#define FORMULALEX_BENCH_HOST_LIBRARY_H

#include <string>

#include "formulalex.h"

namespace host {

struct Library {
    // The tokenizer entry points.
    decltype(&::LexInit) LexInit = nullptr;
    decltype(&::LexUninit) LexUninit = nullptr;
    decltype(&::SetLexString) SetLexString = nullptr;
    decltype(&::YYLex) YYLex = nullptr;
    decltype(&::YYText) YYText = nullptr;
    decltype(&::YYLeng) YYLeng = nullptr;
    // The scanner API, for the batch road.
    decltype(&::formulalex_create) create = nullptr;
    decltype(&::formulalex_destroy) destroy = nullptr;
    decltype(&::formulalex_set_text) set_text = nullptr;
    decltype(&::formulalex_next_tokens) next_tokens = nullptr;
};

// Loads the library at `path` (on Windows, formulalex.dll beside this
// program when `path` is empty) and looks up every entry point above.
// False, with what failed in `error`, when the library or a name is not
// found.  The library stays loaded until the process ends.
bool Load(const std::string &path, Library &library, std::string &error);

}  // namespace host

#endif
