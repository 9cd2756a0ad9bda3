// SPDX-License-Identifier: MIT
// The Scanner type.
#include "scanner_type.h"

#include <cstddef>
#include <new>

#include "formulalex.h"
#include "module_state.h"
#include "scan_text.h"
#include "token_type.h"

namespace formulalex::python {

namespace {

struct ScannerObject {
    // The state of the module of its type, which the type holds alive.
    PyObject_HEAD ModuleState *state;
    formulalex_scanner *scanner;
    ScanText *text;
    common::Encoding encoding;
    // Set while a call works on the scanner, GIL or not: a second call, from
    // another thread or from code run meanwhile, is refused.
    bool busy;
    bool has_text;      // tokens may remain
    PyObject *triples;  // for Pygments: the token types by code, or null for Tokens
    std::size_t count, next;
    unsigned char codes[kBatch];
    std::size_t offsets[kBatch], lengths[kBatch];
};

ScannerObject *AsScanner(PyObject *self) { return reinterpret_cast<ScannerObject *>(self); }

// Every call that works on the scanner begins here: false, with an
// exception set, when the scanner is closed or in use.
bool Enter(ScannerObject *self) {
    if (self->busy) {
        PyErr_SetString(PyExc_RuntimeError,
                        "this Scanner is in use by another thread (or a call that has not "
                        "returned); give each thread a Scanner of its own");
        return false;
    }
    if (self->scanner == nullptr) {
        PyErr_SetString(PyExc_ValueError, "this Scanner is closed");
        return false;
    }
    self->busy = true;
    return true;
}

// Lets the text go: the library's copy and the Python objects.
void Forget(ScannerObject *self) {
    formulalex_reset(self->scanner);
    self->text->Clear();
    Py_CLEAR(self->triples);
    self->has_text = false;
    self->count = self->next = 0;
}

// Raises the library's message of a failed scan (memory that could not be
// had: the texts taken are too short for any other failure).
void RaiseFailure(ScannerObject *self) {
    const char *failure = formulalex_error(self->scanner);
    PyErr_SetString(PyExc_MemoryError, failure != nullptr ? failure : "out of memory");
}

PyObject *ScannerNew(PyTypeObject *type, PyObject *, PyObject *) {
    ModuleState *state = StateOfType(type);
    if (state == nullptr) {
        PyErr_Format(PyExc_TypeError, "%.200s is no Scanner of formulalex", type->tp_name);
        return nullptr;
    }
    PyObject *object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    ScannerObject *self = AsScanner(object);
    self->state = state;
    self->scanner = formulalex_create();
    self->text = new (std::nothrow) ScanText();
    self->encoding = common::Encoding::kUtf8;
    if (self->scanner == nullptr || self->text == nullptr) {
        Py_DECREF(object);
        return PyErr_NoMemory();
    }
    return object;
}

void ScannerDealloc(PyObject *object) {
    ScannerObject *self = AsScanner(object);
    PyObject_GC_UnTrack(object);
    formulalex_destroy(self->scanner);
    delete self->text;
    Py_CLEAR(self->triples);
    PyTypeObject *type = Py_TYPE(object);
    type->tp_free(object);
    Py_DECREF(type);
}

int ScannerTraverse(PyObject *object, visitproc visit, void *arg) {
    Py_VISIT(AsScanner(object)->triples);
    Py_VISIT(Py_TYPE(object));
    return 0;
}

int ScannerClear(PyObject *object) {
    Py_CLEAR(AsScanner(object)->triples);
    return 0;
}

// __init__(keywords1, keywords2, encoding): the two word lists as bytes
// (blank-separated words, matched in any case) and the encoding's code.
int ScannerInit(PyObject *object, PyObject *args, PyObject *kwargs) {
    static const char *const kKeywords[] = {"keywords1", "keywords2", "encoding", nullptr};
    const char *lists[2];
    int encoding_code;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "yyi:Scanner", const_cast<char **>(kKeywords),
                                     &lists[0], &lists[1], &encoding_code))
        return -1;
    ScannerObject *self = AsScanner(object);
    common::Encoding encoding;
    if (!EncodingFromCode(encoding_code, encoding) || !Enter(self)) return -1;
    Forget(self);
    self->encoding = encoding;
    bool loaded = true;
    for (int set = 0; set < 2 && loaded; ++set)
        loaded = formulalex_set_keywords(self->scanner, set, lists[set],
                                         FORMULALEX_WORDS_UPPER_CASED) == 0;
    if (!loaded) RaiseFailure(self);
    self->busy = false;
    return loaded ? 0 : -1;
}

// Fetches the next batch; false at the end of the text or on a failure.
bool Fill(ScannerObject *self) {
    std::size_t n;
    if (self->text->size() >= kReleaseGilFrom) {
        Py_BEGIN_ALLOW_THREADS n = formulalex_next_tokens(self->scanner, self->codes, self->offsets,
                                                          self->lengths, kBatch);
        Py_END_ALLOW_THREADS
    } else {
        n = formulalex_next_tokens(self->scanner, self->codes, self->offsets, self->lengths,
                                   kBatch);
    }
    self->count = n;
    self->next = 0;
    return n != 0;
}

// The next token, or the next Pygments triple (index, type, text) with
// the empty ones left out; null at the end (with no exception set) or on
// a failure.
PyObject *NextToken(ScannerObject *self) {
    for (;;) {
        if (!self->has_text) return nullptr;
        if (self->next == self->count && !Fill(self)) {
            const bool failed = formulalex_error(self->scanner) != nullptr;
            if (failed) RaiseFailure(self);
            Forget(self);
            return nullptr;
        }
        const std::size_t i = self->next++;
        const int code = self->codes[i];
        const std::size_t start = self->offsets[i], end = start + self->lengths[i];
        const std::size_t first = self->text->Offset(start), last = self->text->Offset(end);
        if (self->triples == nullptr)
            return MakeToken(*self->state, code, first, last, self->text->source(),
                             self->text->encoding());
        if (first == last) continue;
        PyObject *triple = PyTuple_New(3);
        PyObject *index = triple != nullptr ? PyLong_FromSize_t(first) : nullptr;
        PyObject *value = index != nullptr
                              ? self->text->Text(&self->state->slices, start, end, first, last)
                              : nullptr;
        if (value == nullptr) {
            Py_XDECREF(index);
            Py_XDECREF(triple);
            return nullptr;
        }
        PyObject *type = PyTuple_GET_ITEM(self->triples, code);
        Py_INCREF(type);
        PyTuple_SET_ITEM(triple, 0, index);
        PyTuple_SET_ITEM(triple, 1, type);
        PyTuple_SET_ITEM(triple, 2, value);
        return triple;
    }
}

PyObject *ScannerNext(PyObject *object) {
    ScannerObject *self = AsScanner(object);
    if (!self->has_text && self->scanner != nullptr && !self->busy) return nullptr;
    if (!Enter(self)) return nullptr;
    PyObject *result = NextToken(self);
    self->busy = false;
    return result;
}

// _set_text(text, condition, triples=None): scans `text` from its start:
// with condition None as a whole text (a byte-order mark at its start is
// one), else in `condition` as a text that continues another, which is
// what formulalex_begin before the first token says.  With `triples` (the
// Pygments token types by code) the scanner yields Pygments' (index, type,
// text) triples instead of Tokens.
PyObject *ScannerSetText(PyObject *object, PyObject *args) {
    PyObject *text, *condition_value, *triples = Py_None;
    if (!PyArg_ParseTuple(args, "OO|O:_set_text", &text, &condition_value, &triples))
        return nullptr;
    const bool continued = condition_value != Py_None;
    int condition = FORMULALEX_INITIAL;
    if (continued && !ConditionFrom(condition_value, condition)) return nullptr;
    if (triples != Py_None &&
        (!PyTuple_Check(triples) || PyTuple_GET_SIZE(triples) != FORMULALEX_TOKEN_COUNT)) {
        PyErr_Format(PyExc_TypeError, "_set_text: triples must be a tuple of %d token types",
                     FORMULALEX_TOKEN_COUNT);
        return nullptr;
    }
    ScannerObject *self = AsScanner(object);
    if (!Enter(self)) return nullptr;
    Forget(self);
    bool taken = self->text->Take(text, self->encoding);
    if (taken) {
        const char *data = self->text->data();
        const std::size_t size = self->text->size();
        int status;
        if (size >= kReleaseGilFrom) {
            Py_BEGIN_ALLOW_THREADS status = formulalex_set_text(self->scanner, data, size);
            Py_END_ALLOW_THREADS
        } else {
            status = formulalex_set_text(self->scanner, data, size);
        }
        taken = status == 0 && (!continued || formulalex_begin(self->scanner, condition) == 0);
        if (!taken) {
            RaiseFailure(self);
            Forget(self);
        }
    }
    if (taken) {
        self->has_text = true;
        if (triples != Py_None) {
            Py_INCREF(triples);
            self->triples = triples;
        }
    }
    self->busy = false;
    if (!taken) return nullptr;
    Py_INCREF(object);
    return object;
}

PyObject *ScannerClose(PyObject *object, PyObject *) {
    ScannerObject *self = AsScanner(object);
    if (self->scanner == nullptr) Py_RETURN_NONE;
    if (!Enter(self)) return nullptr;
    Forget(self);
    formulalex_destroy(self->scanner);
    self->scanner = nullptr;
    self->busy = false;
    Py_RETURN_NONE;
}

PyObject *ScannerClosed(PyObject *object, void *) {
    return PyBool_FromLong(AsScanner(object)->scanner == nullptr);
}

PyMethodDef kMethods[] = {
    {"_set_text", ScannerSetText, METH_VARARGS,
     "_set_text(text, condition, triples=None): scan text from its start, whole (condition "
     "None) or continuing another in condition."},
    {"close", ScannerClose, METH_NOARGS,
     "close(): free the scanner; a closed Scanner refuses every call but close()."},
    {nullptr, nullptr, 0, nullptr}};

PyGetSetDef kGetSet[] = {
    {"closed", ScannerClosed, nullptr, "True once close() was called.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyType_Slot kSlots[] = {
    {Py_tp_doc, const_cast<char *>("A scanner of formulas with its keyword lists.")},
    {Py_tp_new, reinterpret_cast<void *>(ScannerNew)},
    {Py_tp_init, reinterpret_cast<void *>(ScannerInit)},
    {Py_tp_dealloc, reinterpret_cast<void *>(ScannerDealloc)},
    {Py_tp_traverse, reinterpret_cast<void *>(ScannerTraverse)},
    {Py_tp_clear, reinterpret_cast<void *>(ScannerClear)},
    {Py_tp_iter, reinterpret_cast<void *>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void *>(ScannerNext)},
    {Py_tp_methods, kMethods},
    {Py_tp_getset, kGetSet},
    {0, nullptr}};

PyType_Spec kType = {"formulalex._formulalex.Scanner", sizeof(ScannerObject), 0,
                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC, kSlots};

}  // namespace

PyObject *MakeScannerType(PyObject *module) {
    return PyType_FromModuleAndSpec(module, &kType, nullptr);
}

bool ConditionFrom(PyObject *value, int &condition) {
    if (!PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "condition must be a Condition, not '%.200s'",
                     Py_TYPE(value)->tp_name);
        return false;
    }
    const long number = PyLong_AsLong(value);
    if (number < FORMULALEX_INITIAL || number > FORMULALEX_IN_COMMENT) {
        if (number == -1 && PyErr_Occurred()) PyErr_Clear();
        PyErr_Format(PyExc_ValueError,
                     "condition must be Condition.INITIAL, IN_STRING or IN_COMMENT (0, 1 or 2), "
                     "not %R",
                     value);
        return false;
    }
    condition = static_cast<int>(number);
    return true;
}

}  // namespace formulalex::python
