// SPDX-License-Identifier: MIT
// Binding the Token class and the TokenCode members, and making tokens.
#include "token_objects.h"

namespace formulalex::python {

namespace {

// Builds tokens as instances of a Python named tuple class handed in at run time. BindTokenObjects
// checks that class and the code members and stores them in bound; MakeToken then puts each token
// together straight from those objects, without calling the class. Until a binding has succeeded,
// token_type is null and MakeToken refuses.
TokenObjects bound;

constexpr Py_ssize_t kTokenFields = 5;

}  // namespace

const TokenObjects &BoundTokenObjects() { return bound; }

PyObject *BindTokenObjects(PyObject *, PyObject *args) {
    PyObject *type, *codes;
    if (!PyArg_ParseTuple(args, "O!O!:_bind", &PyType_Type, &type, &PyTuple_Type, &codes))
        return nullptr;
    auto *token_type = reinterpret_cast<PyTypeObject *>(type);
    // Tokens are made as tuples of this class directly, so it must be a
    // tuple and nothing more: no instance dictionary, no slots of its own.
    if (!PyType_IsSubtype(token_type, &PyTuple_Type) ||
        token_type->tp_basicsize != PyTuple_Type.tp_basicsize ||
        token_type->tp_itemsize != PyTuple_Type.tp_itemsize || token_type->tp_dictoffset != 0) {
        PyErr_SetString(PyExc_TypeError, "_bind: the token class must be a plain named tuple");
        return nullptr;
    }
    if (PyTuple_GET_SIZE(codes) != FORMULALEX_TOKEN_COUNT) {
        PyErr_Format(PyExc_ValueError, "_bind: %d token codes are needed", FORMULALEX_TOKEN_COUNT);
        return nullptr;
    }
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        PyObject *member = PyTuple_GET_ITEM(codes, code);
        const long value = PyLong_Check(member) ? PyLong_AsLong(member) : -1;
        // A member that is not an int counts as -1, which no code equals, so a wrong type and a
        // wrong order meet the same error.
        if (value != code) {
            PyErr_Format(PyExc_ValueError, "_bind: token code %d is out of place", code);
            return nullptr;
        }
        PyObject *name = PyUnicode_InternFromString(formulalex_tokens[code].name);
        if (name == nullptr) return nullptr;
        Py_INCREF(member);
        Py_XSETREF(bound.codes[code], member);
        Py_XSETREF(bound.names[code], name);
    }
    Py_INCREF(type);
    // Bound last, after all codes and names: the null test on token_type in MakeToken thus vouches
    // for the arrays as well.
    Py_XSETREF(bound.token_type, token_type);
    Py_RETURN_NONE;
}

PyObject *MakeToken(int code, std::size_t start, std::size_t end, PyObject *text) {
    // Lets a caller pass the result of a text-making call unchecked; the exception is then the one
    // that call set.
    if (text == nullptr) return nullptr;
    PyTypeObject *type = bound.token_type;
    if (type == nullptr || code < 0 || code >= FORMULALEX_TOKEN_COUNT) {
        Py_DECREF(text);
        PyErr_SetString(PyExc_RuntimeError, "formulalex: the token class is not bound");
        return nullptr;
    }
    PyObject *first = PyLong_FromSize_t(start);
    PyObject *last = first != nullptr ? PyLong_FromSize_t(end) : nullptr;
    // Allocates the tuple with room for five items without running the class's __new__. The items
    // are filled by the PyTuple_SET_ITEM calls below, which steal, hence the references taken on
    // the shared code and name.
    PyObject *token = last != nullptr ? type->tp_alloc(type, kTokenFields) : nullptr;
    if (token == nullptr) {
        Py_XDECREF(first);
        Py_XDECREF(last);
        Py_DECREF(text);
        return nullptr;
    }
    Py_INCREF(bound.codes[code]);
    Py_INCREF(bound.names[code]);
    PyTuple_SET_ITEM(token, 0, bound.codes[code]);
    PyTuple_SET_ITEM(token, 1, bound.names[code]);
    PyTuple_SET_ITEM(token, 2, first);
    PyTuple_SET_ITEM(token, 3, last);
    PyTuple_SET_ITEM(token, 4, text);
    return token;
}

}  // namespace formulalex::python
