// SPDX-License-Identifier: MIT
// check(text, encoding, condition): the problems of a text, as the
// library's problem finder (formulalex_check) finds and words them.
#ifndef FORMULALEX_PYTHON_CHECK_H
#define FORMULALEX_PYTHON_CHECK_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace formulalex::python {

// (encoding read, problems): the library's code of the encoding the text
// was read in, and a list of (start, end, line, column, byte_column, kind,
// severity, message) tuples in the order found.  start and end count
// characters of a str, bytes of bytes; line and the columns count from 1,
// column in characters.
PyObject *Check(PyObject *module, PyObject *args);

// The severities' words by value ("error", "note"); null for another value.
const char *SeverityName(int severity);

}  // namespace formulalex::python

#endif
