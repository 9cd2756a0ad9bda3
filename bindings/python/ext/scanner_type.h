// SPDX-License-Identifier: MIT
// formulalex._formulalex.Scanner: a library scanner with its keyword lists,
// and an iterator over the tokens of the text it was last given.  Tokens
// are fetched a batch at a time (formulalex_next_tokens), with the GIL
// released while a long text is scanned, and made into Python objects one
// by one as they are asked for, so that no more than a batch is held; or
// all at once into three arrays (_arrays), with no object a token.
#ifndef FORMULALEX_PYTHON_SCANNER_TYPE_H
#define FORMULALEX_PYTHON_SCANNER_TYPE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace formulalex::python {

// What a Scanner yields, as _set_text's `form` gives it (the module's
// FORM_ constants): Tokens, (code, start, end) tuples, or Pygments'
// (index, type, text) triples or (type, text) pairs.
enum class Form : unsigned char { kTokens, kSpans, kTriples, kPairs };

// A new Scanner type of `module`; null with a Python exception set.
PyObject *MakeScannerType(PyObject *module);

// Reads a start condition (an int, such as a Condition member); false with
// TypeError or ValueError set.
bool ConditionFrom(PyObject *value, int &condition);

}  // namespace formulalex::python

#endif
