// SPDX-License-Identifier: MIT
// formulalex.Token: one token, Token(code, name, start, end, text), which
// reads as a named tuple of those five (fields, indexing, unpacking,
// equality with tuples, _fields, _replace, _asdict, pickling).  The tokens
// of a scan are made here without a Python object for their offsets, and
// their text is cut from the text scanned when it is first asked for; freed
// tokens are kept for reuse.  Each module has a Token type of its own, and
// its token codes and kept tokens in its state (module_state.h).
#ifndef FORMULALEX_PYTHON_TOKEN_TYPE_H
#define FORMULALEX_PYTHON_TOKEN_TYPE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include "common/text_encoding.h"
#include "module_state.h"

namespace formulalex::python {

// A new Token type of `module`; null with a Python exception set.
PyObject *MakeTokenType(PyObject *module);

// _bind(codes): the TokenCode members, in code order, that the module's
// tokens carry.
PyObject *BindTokenCodes(PyObject *module, PyObject *args);

// A new reference to the TokenCode member of `code` (an int before the
// codes are bound).  Null with a Python exception set on failure.
PyObject *CodeOf(ModuleState &state, int code);

// A token of a scan, of the Token type of `state`'s module: `code` at
// [start, end) of `source`, either a str (offsets in characters) or bytes
// (offsets in bytes, the text decoded by `encoding`).  Null with a Python
// exception set on failure.
PyObject *MakeToken(ModuleState &state, int code, std::size_t start, std::size_t end,
                    PyObject *source, common::Encoding encoding);

}  // namespace formulalex::python

#endif
