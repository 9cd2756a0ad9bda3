// SPDX-License-Identifier: MIT
// What the extension keeps between calls, one set per module object
// (multi-phase initialisation, PEP 489): each interpreter that imports the
// package, and each load of the extension in one interpreter, has its own
// Token type, token codes and caches, so that one never changes another's.
// Python allocates the state zeroed with the module and frees it with it.
#ifndef FORMULALEX_PYTHON_MODULE_STATE_H
#define FORMULALEX_PYTHON_MODULE_STATE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "formulalex.h"
#include "python_text.h"

namespace formulalex::python {

// Freed tokens kept for the next ones: a scan frees one token as it makes
// the next.
inline constexpr int kKeptTokens = 256;

struct ModuleState {
    PyTypeObject *token_type;
    PyObject *codes[FORMULALEX_TOKEN_COUNT];  // TokenCode.END, TokenCode.NAME, ...
    PyObject *names[FORMULALEX_TOKEN_COUNT];  // "TOKEN_END", "TOKEN_NAME", ...
    void *kept[kKeptTokens];                  // memory of freed tokens
    int kept_count;
    SliceCache slices;
};

// The state of a module object of this extension.
ModuleState *StateOfModule(PyObject *module);

// The state of the module that made `type` or one of its bases (a Python
// subclass of Scanner has the module's Scanner among its bases); null,
// with no exception set, when there is none, as while the module is torn
// down.
ModuleState *StateOfType(PyTypeObject *type);

}  // namespace formulalex::python

#endif
