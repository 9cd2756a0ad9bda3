// SPDX-License-Identifier: MIT
// The Scanner type.
#include "scanner_type.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "formulalex.h"
#include "module_state.h"
#include "python_text.h"
#include "token_type.h"

namespace formulalex::python {

namespace {

struct ScannerObject {
    // The state of the module of its type, which the type holds alive.
    PyObject_HEAD ModuleState *state;
    formulalex_scanner *scanner;
    PythonText *text;
    common::Encoding encoding;
    // Set while a call works on the scanner, GIL or not: a second call, from
    // another thread or from code run meanwhile, is refused.
    bool busy;
    bool has_text;    // tokens may remain
    Form form;        // what the iterator yields
    PyObject *types;  // for Pygments' forms: the token types by code, else null
    // Tokens next to count - 1 of the batch are still to be handed out, so next never exceeds
    // count, and the two being equal means the batch is used up.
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
    Py_CLEAR(self->types);
    self->form = Form::kTokens;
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
    self->text = new (std::nothrow) PythonText();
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
    Py_CLEAR(self->types);
    PyTypeObject *type = Py_TYPE(object);
    type->tp_free(object);
    Py_DECREF(type);
}

int ScannerTraverse(PyObject *object, visitproc visit, void *arg) {
    Py_VISIT(AsScanner(object)->types);
    Py_VISIT(Py_TYPE(object));
    return 0;
}

int ScannerClear(PyObject *object) {
    Py_CLEAR(AsScanner(object)->types);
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
    // The encoding is checked before Enter, so a bad code returns with busy still clear and the
    // current text untouched.
    if (!EncodingFromCode(encoding_code, encoding) || !Enter(self)) return -1;
    // A second __init__ on a live object drops the text in progress, so that no text is scanned
    // partly under the old keywords and partly under the new.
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
    // The size is of the whole text, not of the batch, so a long text gives up the GIL for each
    // batch. busy stays set meanwhile and keeps other threads off the arrays being written.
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
    // Zero tokens means the end or a failure alike; NextToken asks formulalex_error which it was.
    return n != 0;
}

// A tuple of `n` items, the new references given, each of which may be
// null: null (the items let go) when any is or the tuple cannot be had.
template <typename... Items>
PyObject *Tuple(Items... items) {
    PyObject *all[] = {items...};
    bool made = true;
    for (PyObject *item : all) made = made && item != nullptr;
    PyObject *tuple = made ? PyTuple_New(sizeof...(items)) : nullptr;
    for (std::size_t i = 0; i < sizeof...(items); ++i) {
        if (tuple != nullptr) PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), all[i]);
        else Py_XDECREF(all[i]);
    }
    return tuple;
}

// The next item of the scanner's form: a Token, a (code, start, end)
// tuple, or Pygments' (index, type, text) triple or (type, text) pair with
// the empty tokens left out; null at the end (with no exception set) or on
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
        switch (self->form) {
        case Form::kTokens:
            return MakeToken(*self->state, code, first, last, self->text->source(),
                             self->text->encoding());
        case Form::kSpans:
            return Tuple(CodeOf(*self->state, code), PyLong_FromSize_t(first),
                         PyLong_FromSize_t(last));
        case Form::kTriples:
        case Form::kPairs: break;
        }
        if (first == last) continue;
        PyObject *type = Py_NewRef(PyTuple_GET_ITEM(self->types, code));
        PyObject *value = self->text->Text(&self->state->slices, start, end, first, last);
        if (self->form == Form::kPairs) return Tuple(type, value);
        return Tuple(PyLong_FromSize_t(first), type, value);
    }
}

// The offsets and codes of the tokens left, in `codes`, `starts` and
// `ends`; false when the library fails or memory runs out (no exception
// is set: the caller raises, with the GIL).  Touches no Python object.
bool DrainInto(ScannerObject *self, std::vector<unsigned char> &codes,
               std::vector<std::uint64_t> &starts, std::vector<std::uint64_t> &ends) try {
    for (;;) {
        const std::size_t n = formulalex_next_tokens(self->scanner, self->codes, self->offsets,
                                                     self->lengths, kBatch);
        if (n == 0) return formulalex_error(self->scanner) == nullptr;
        codes.insert(codes.end(), self->codes, self->codes + n);
        for (std::size_t i = 0; i < n; ++i) {
            starts.push_back(self->text->Offset(self->offsets[i]));
            ends.push_back(self->text->Offset(self->offsets[i] + self->lengths[i]));
        }
    }
} catch (const std::bad_alloc &) {
    return false;
}

// A new array.array of `typecode` holding the `size` bytes at `data`.
PyObject *NewArray(PyObject *array_type, const char *typecode, const void *data, std::size_t size) {
    static const char kNone = 0;  // a view needs memory, even of no bytes
    PyObject *array = PyObject_CallFunction(array_type, "s", typecode);
    if (array == nullptr) return nullptr;
    PyObject *view = PyMemoryView_FromMemory(
        const_cast<char *>(size != 0 ? static_cast<const char *>(data) : &kNone),
        static_cast<Py_ssize_t>(size), PyBUF_READ);
    PyObject *done = view != nullptr ? PyObject_CallMethod(array, "frombytes", "O", view) : nullptr;
    Py_XDECREF(view);
    if (done == nullptr) Py_CLEAR(array);
    Py_XDECREF(done);
    return array;
}

// _arrays(): the tokens left of the text given, as a tuple of three
// array.array: their codes ('B'), starts and ends ('Q'), in the offsets
// the tokens are told in; the scanner is then at the end of the text.
PyObject *ScannerArrays(PyObject *object, PyObject *) {
    ScannerObject *self = AsScanner(object);
    PyObject *module = PyImport_ImportModule("array");
    PyObject *array_type = module != nullptr ? PyObject_GetAttrString(module, "array") : nullptr;
    Py_XDECREF(module);
    if (array_type == nullptr) return nullptr;
    if (!Enter(self)) {
        Py_DECREF(array_type);
        return nullptr;
    }
    std::vector<unsigned char> codes;
    std::vector<std::uint64_t> starts, ends;
    // The batch already fetched by a loop over the tokens comes first.
    bool drained = true;
    try {
        for (; self->has_text && self->next < self->count; ++self->next) {
            const std::size_t start = self->offsets[self->next];
            codes.push_back(self->codes[self->next]);
            starts.push_back(self->text->Offset(start));
            ends.push_back(self->text->Offset(start + self->lengths[self->next]));
        }
    } catch (const std::bad_alloc &) {
        drained = false;
    }
    if (drained && self->has_text) {
        if (self->text->size() >= kReleaseGilFrom) {
            Py_BEGIN_ALLOW_THREADS drained = DrainInto(self, codes, starts, ends);
            Py_END_ALLOW_THREADS
        } else {
            drained = DrainInto(self, codes, starts, ends);
        }
    }
    PyObject *result = nullptr;
    if (!drained) {
        if (formulalex_error(self->scanner) != nullptr) RaiseFailure(self);
        else PyErr_NoMemory();
    } else {
        result =
            Tuple(NewArray(array_type, "B", codes.data(), codes.size()),
                  NewArray(array_type, "Q", starts.data(), starts.size() * sizeof(std::uint64_t)),
                  NewArray(array_type, "Q", ends.data(), ends.size() * sizeof(std::uint64_t)));
    }
    Py_DECREF(array_type);
    Forget(self);
    self->busy = false;
    return result;
}

PyObject *ScannerNext(PyObject *object) {
    ScannerObject *self = AsScanner(object);
    // Null without an exception is how an iterator says it is finished. A closed or busy scanner
    // is let through to Enter instead, which raises.
    if (!self->has_text && self->scanner != nullptr && !self->busy) return nullptr;
    if (!Enter(self)) return nullptr;
    PyObject *result = NextToken(self);
    self->busy = false;
    return result;
}

// _set_text(text, condition, types=None, form=None): scans `text` from
// its start: with condition None as a whole text (a byte-order mark at its
// start is one), else in `condition` as a text that continues another,
// which is what formulalex_begin before the first token says.  `form` is
// what the scanner then yields (FORM_TOKENS, the default without `types`;
// FORM_SPANS; FORM_TRIPLES, the default with them; FORM_PAIRS); `types`,
// the Pygments token types by code, are what Pygments' forms need.
PyObject *ScannerSetText(PyObject *object, PyObject *args) {
    PyObject *text, *condition_value, *types = Py_None, *form_value = Py_None;
    if (!PyArg_ParseTuple(args, "OO|OO:_set_text", &text, &condition_value, &types, &form_value))
        return nullptr;
    const bool continued = condition_value != Py_None;
    int condition = FORMULALEX_INITIAL;
    if (continued && !ConditionFrom(condition_value, condition)) return nullptr;
    if (types != Py_None &&
        (!PyTuple_Check(types) || PyTuple_GET_SIZE(types) != FORMULALEX_TOKEN_COUNT)) {
        PyErr_Format(PyExc_TypeError, "_set_text: types must be a tuple of %d token types",
                     FORMULALEX_TOKEN_COUNT);
        return nullptr;
    }
    Form form = types != Py_None ? Form::kTriples : Form::kTokens;
    if (form_value != Py_None) {
        const long number = PyLong_Check(form_value) ? PyLong_AsLong(form_value) : -1;
        if (number < 0 || number > static_cast<long>(Form::kPairs)) {
            if (PyErr_Occurred()) PyErr_Clear();
            PyErr_Format(PyExc_ValueError, "_set_text: unknown form %R", form_value);
            return nullptr;
        }
        form = static_cast<Form>(number);
    }
    if ((form == Form::kTriples || form == Form::kPairs) && types == Py_None) {
        PyErr_SetString(PyExc_TypeError, "_set_text: Pygments' forms need the token types");
        return nullptr;
    }
    ScannerObject *self = AsScanner(object);
    if (!Enter(self)) return nullptr;
    Forget(self);
    bool taken = self->text->Hold(text, self->encoding);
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
        self->form = form;
        if (types != Py_None) self->types = Py_NewRef(types);
    }
    self->busy = false;
    if (!taken) return nullptr;
    Py_INCREF(object);
    return object;
}

PyObject *ScannerClose(PyObject *object, PyObject *) {
    ScannerObject *self = AsScanner(object);
    // Tested ahead of Enter, which would raise for a closed scanner: closing twice is allowed.
    if (self->scanner == nullptr) Py_RETURN_NONE;
    if (!Enter(self)) return nullptr;
    // Forget works on the scanner, so it has to come before the destroy. The ScanText stays
    // allocated, though cleared, until ScannerDealloc.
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
     "_set_text(text, condition, types=None, form=None): scan text from its start, whole "
     "(condition None) or continuing another in condition, yielding items of form."},
    {"_arrays", ScannerArrays, METH_NOARGS,
     "_arrays(): the codes, starts and ends of the tokens left, as three array.array."},
    {"close", ScannerClose, METH_NOARGS,
     "close(): free the scanner; a closed Scanner refuses every call but close()."},
    {nullptr, nullptr, 0, nullptr}};

PyGetSetDef kGetSet[] = {
    {"closed", ScannerClosed, nullptr, "True once close() was called.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

// PyObject_SelfIter makes the scanner its own iterator, so two loops over one scanner share a
// single position.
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
        // A number too big for a long comes back as -1 with an OverflowError, which is cleared to
        // make way for the ValueError. So 3 and 2**100 fail alike, while True passes as 1.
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
