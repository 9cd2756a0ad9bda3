// SPDX-License-Identifier: MIT
// The Python objects that every token is made of, bound once by the
// package when it is imported: the Token class (a named tuple of five) and
// the members of the TokenCode enum, with the codes' names.
#ifndef FORMULALEX_PYTHON_TOKEN_OBJECTS_H
#define FORMULALEX_PYTHON_TOKEN_OBJECTS_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include "formulalex.h"

namespace formulalex::python {

struct TokenObjects {
    PyTypeObject *token_type = nullptr;            // Token(code, name, start, end, text)
    PyObject *codes[FORMULALEX_TOKEN_COUNT] = {};  // TokenCode.END, TokenCode.NAME, ...
    PyObject *names[FORMULALEX_TOKEN_COUNT] = {};  // "TOKEN_END", "TOKEN_NAME", ...
};

// The objects bound by BindTokenObjects; token_type is null until then.
const TokenObjects &BoundTokenObjects();

// _bind(Token, codes): takes the Token class (a subclass of tuple with no
// other fields, such as a named tuple of five) and the TokenCode members in
// code order.
PyObject *BindTokenObjects(PyObject *module, PyObject *args);

// A new Token of the code's member and name, the two offsets and `text`
// (stolen, even on failure).  Null with a Python exception set on failure.
PyObject *MakeToken(int code, std::size_t start, std::size_t end, PyObject *text);

}  // namespace formulalex::python

#endif
