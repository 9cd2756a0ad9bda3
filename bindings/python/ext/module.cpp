// SPDX-License-Identifier: MIT
// formulalex._formulalex: the library for the Python package.  The module
// carries the token table of formulalex.h as data (the package builds its
// TokenCode enum and the Pygments types from it), the start conditions,
// the library's version, the Token and Scanner types and check().
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "check.h"
#include "formulalex.h"
#include "scan_text.h"
#include "scanner_type.h"
#include "token_type.h"

namespace formulalex::python {

namespace {

PyObject *Version(PyObject *, PyObject *) { return PyUnicode_FromString(formulalex_version()); }

// The rows of FORMULALEX_TOKEN_TABLE: (code, name, style, tags,
// description, class) each, in code order.
PyObject *TokenTable() {
    PyObject *rows = PyTuple_New(FORMULALEX_TOKEN_COUNT);
    for (int code = 0; rows != nullptr && code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_token_info &row = formulalex_tokens[code];
        PyObject *item = Py_BuildValue("(isssss)", row.code, row.name, row.style, row.tags,
                                       row.description, row.class_name);
        if (item == nullptr) Py_CLEAR(rows);
        else PyTuple_SET_ITEM(rows, code, item);
    }
    return rows;
}

PyObject *Conditions() {
    return Py_BuildValue("((si)(si)(si))", "INITIAL", int{FORMULALEX_INITIAL}, "IN_STRING",
                         int{FORMULALEX_IN_STRING}, "IN_COMMENT", int{FORMULALEX_IN_COMMENT});
}

// _encode(text, encoding): the bytes that a str is scanned as, for word
// lists that must match its names.
PyObject *Encode(PyObject *, PyObject *args) {
    PyObject *text;
    int encoding_code;
    common::Encoding encoding;
    if (!PyArg_ParseTuple(args, "Ui:_encode", &text, &encoding_code) ||
        !EncodingFromCode(encoding_code, encoding))
        return nullptr;
    ScanText scanned;
    if (!scanned.Take(text, encoding)) return nullptr;
    return PyBytes_FromStringAndSize(scanned.data(), static_cast<Py_ssize_t>(scanned.size()));
}

PyMethodDef kFunctions[] = {
    {"version", Version, METH_NOARGS, "version(): the library's version, such as '1.0.0'."},
    {"check", Check, METH_VARARGS,
     "check(text, encoding, condition): the problems of text, as (line, column, message, "
     "note) tuples."},
    {"_encode", Encode, METH_VARARGS,
     "_encode(text, encoding): the bytes that the str text is scanned as."},
    {"_bind", BindTokenCodes, METH_VARARGS,
     "_bind(codes): the TokenCode members, in code order, that tokens carry."},
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT,
                       "formulalex._formulalex",
                       "The formulalex library: its scanner, token table and problem finder.",
                       -1,
                       kFunctions,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr};

bool AddObject(PyObject *module, const char *name, PyObject *value) {
    if (value == nullptr) return false;
    const int status = PyModule_AddObjectRef(module, name, value);
    Py_DECREF(value);
    return status == 0;
}

}  // namespace

}  // namespace formulalex::python

// The name is the one Python looks for: PyInit_ and the module's name.
PyMODINIT_FUNC PyInit__formulalex(void) {  // NOLINT(bugprone-reserved-identifier)
    using namespace formulalex::python;
    PyObject *module = PyModule_Create(&kModule);
    if (module == nullptr) return nullptr;
    if (!ReadyScannerType() || !ReadyTokenType() ||
        !AddObject(module, "Token", Py_NewRef(reinterpret_cast<PyObject *>(TokenType()))) ||
        !AddObject(module, "Scanner", Py_NewRef(reinterpret_cast<PyObject *>(ScannerType()))) ||
        !AddObject(module, "TOKEN_TABLE", TokenTable()) ||
        !AddObject(module, "CONDITIONS", Conditions()) ||
        !AddObject(module, "MAX_TEXT_BYTES", PyLong_FromSize_t(kMaxTextBytes))) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
