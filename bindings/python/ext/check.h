// SPDX-License-Identifier: MIT
// check(text, encoding, condition): the problems of a text, found and
// worded by the problem finder of the command-line tool's --check.
#ifndef FORMULALEX_PYTHON_CHECK_H
#define FORMULALEX_PYTHON_CHECK_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace formulalex::python {

// A list of (line, column, message, note) tuples, in the tool's order:
// lines and columns from 1, columns in characters of the encoding; note is
// True for a note, which is no problem.
PyObject *Check(PyObject *module, PyObject *args);

}  // namespace formulalex::python

#endif
