// SPDX-License-Identifier: MIT
// formulalex._formulalex: the library for the Python package.  The module
// carries the token table of formulalex.h with its style columns as data
// (the package builds its TokenCode enum and the Pygments types from it),
// the start conditions, the encodings, the problem kinds and severities,
// the library's version, the Token and Scanner types with the forms a
// Scanner yields, and check().  It is
// made in two phases (PEP 489), each module object with its own state
// (module_state.h), so that a subinterpreter, or a second load of the
// extension, has types and token codes of its own.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>

#include "check.h"
#include "formulalex.h"
#include "module_state.h"
#include "python_text.h"
#include "scanner_type.h"
#include "token_type.h"

namespace formulalex::python {

namespace {

PyObject *Version(PyObject *, PyObject *) { return PyUnicode_FromString(formulalex_version()); }

// The columns of TOKEN_TABLE's rows: those of formulalex_token_info, then
// the style columns of formulalex_style (formulalex_token_style).
constexpr const char *kTokenColumns[] = {"code",
                                         "name",
                                         "style",
                                         "tags",
                                         "description",
                                         "class_name",
                                         "css_class",
                                         "semantic_type",
                                         "semantic_modifiers",
                                         "pygments_type",
                                         "light",
                                         "light_background",
                                         "dark",
                                         "dark_background",
                                         "font",
                                         "ansi"};
constexpr Py_ssize_t kTokenColumnCount = sizeof kTokenColumns / sizeof kTokenColumns[0];

PyObject *TokenColumns() {
    PyObject *names = PyTuple_New(kTokenColumnCount);
    for (Py_ssize_t i = 0; names != nullptr && i < kTokenColumnCount; ++i) {
        PyObject *name = PyUnicode_InternFromString(kTokenColumns[i]);
        if (name == nullptr) Py_CLEAR(names);
        else PyTuple_SET_ITEM(names, i, name);
    }
    return names;
}

// The rows of the token table in code order, one value a column of
// kTokenColumns each.
PyObject *TokenTable() {
    PyObject *rows = PyTuple_New(FORMULALEX_TOKEN_COUNT);
    for (int code = 0; rows != nullptr && code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_token_info &row = formulalex_tokens[code];
        const formulalex_style &style = *formulalex_token_style(code);
        PyObject *item = Py_BuildValue("(isssssssssssssss)", row.code, row.name, row.style,
                                       row.tags, row.description, row.class_name, style.css_class,
                                       style.semantic_type, style.semantic_modifiers,
                                       style.pygments_type, style.light, style.light_background,
                                       style.dark, style.dark_background, style.font, style.ansi);
        if (item == nullptr) Py_CLEAR(rows);
        else PyTuple_SET_ITEM(rows, code, item);
    }
    return rows;
}

PyObject *Conditions() {
    return Py_BuildValue("((si)(si)(si))", "INITIAL", int{FORMULALEX_INITIAL}, "IN_STRING",
                         int{FORMULALEX_IN_STRING}, "IN_COMMENT", int{FORMULALEX_IN_COMMENT});
}

// The encodings by the names of Python's codecs, with the library's codes:
// "guess" (for check() of bytes), "utf-8" and "gbk".
PyObject *Encodings() {
    return Py_BuildValue("((si)(si)(si))", "guess", int{FORMULALEX_ENCODING_GUESS}, "utf-8",
                         int{FORMULALEX_UTF8}, "gbk", int{FORMULALEX_GBK});
}

// The rows of FORMULALEX_PROBLEM_TABLE in value order: (kind's name in the
// header, kind's name, severity's word) each, such as ("INVALID_TOKEN",
// "invalid-token", "error").
PyObject *ProblemKinds() {
    struct Kind {
        const char *id, *name;
        int severity;
    };
#define FORMULALEX_PYTHON_KIND_ROW_(kind, value, name, severity) {#kind, name, severity},
    static const Kind kinds[] = {FORMULALEX_PROBLEM_TABLE(FORMULALEX_PYTHON_KIND_ROW_)};
#undef FORMULALEX_PYTHON_KIND_ROW_
    static_assert(sizeof kinds / sizeof kinds[0] == FORMULALEX_PROBLEM_KIND_COUNT,
                  "a row for every kind of problem");
    PyObject *rows = PyTuple_New(FORMULALEX_PROBLEM_KIND_COUNT);
    for (int i = 0; rows != nullptr && i < FORMULALEX_PROBLEM_KIND_COUNT; ++i) {
        const char *severity = SeverityName(kinds[i].severity);
        PyObject *item =
            severity != nullptr
                ? Py_BuildValue("(sss)", kinds[i].id, kinds[i].name, severity)
                : PyErr_Format(PyExc_SystemError, "kind %s has no severity", kinds[i].name);
        if (item == nullptr) Py_CLEAR(rows);
        else PyTuple_SET_ITEM(rows, i, item);
    }
    return rows;
}

// The severities in value order: (name in the header, word) each.
PyObject *Severities() {
    return Py_BuildValue("((ss)(ss))", "ERROR", SeverityName(FORMULALEX_SEVERITY_ERROR), "NOTE",
                         SeverityName(FORMULALEX_SEVERITY_NOTE));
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
    PythonText scanned;
    if (!scanned.Hold(text, encoding)) return nullptr;
    return PyBytes_FromStringAndSize(scanned.data(), static_cast<Py_ssize_t>(scanned.size()));
}

PyMethodDef kFunctions[] = {
    {"version", Version, METH_NOARGS, "version(): the library's version, such as '1.0.0'."},
    {"check", Check, METH_VARARGS,
     "check(text, encoding, condition): (encoding read, problems) of text, each problem a "
     "(start, end, line, column, byte_column, kind, severity, message) tuple."},
    {"_encode", Encode, METH_VARARGS,
     "_encode(text, encoding): the bytes that the str text is scanned as."},
    {"_bind", BindTokenCodes, METH_VARARGS,
     "_bind(codes): the TokenCode members, in code order, that tokens carry."},
    {nullptr, nullptr, 0, nullptr}};

bool AddObject(PyObject *module, const char *name, PyObject *value) {
    if (value == nullptr) return false;
    const int status = PyModule_AddObjectRef(module, name, value);
    Py_DECREF(value);
    return status == 0;
}

PyObject *FormCode(Form form) { return PyLong_FromLong(static_cast<long>(form)); }

// Fills a new module: its types, with the Token type kept in its state
// for the tokens of its scans, and its tables.
int Exec(PyObject *module) {
    ModuleState *state = StateOfModule(module);
    PyObject *token_type = MakeTokenType(module);
    if (token_type == nullptr) return -1;
    state->token_type = reinterpret_cast<PyTypeObject *>(Py_NewRef(token_type));
    const bool added =
        AddObject(module, "Token", token_type) &&
        AddObject(module, "Scanner", MakeScannerType(module)) &&
        AddObject(module, "TOKEN_TABLE", TokenTable()) &&
        AddObject(module, "TOKEN_COLUMNS", TokenColumns()) &&
        AddObject(module, "CONDITIONS", Conditions()) &&
        AddObject(module, "ENCODINGS", Encodings()) &&
        AddObject(module, "PROBLEM_KINDS", ProblemKinds()) &&
        AddObject(module, "SEVERITIES", Severities()) &&
        AddObject(module, "MAX_TEXT_BYTES", PyLong_FromSize_t(kMaxTextBytes)) &&
        AddObject(module, "MAX_WORD_LIST", PyLong_FromLong(FORMULALEX_MAX_WORD_LIST)) &&
        AddObject(module, "FORM_TOKENS", FormCode(Form::kTokens)) &&
        AddObject(module, "FORM_SPANS", FormCode(Form::kSpans)) &&
        AddObject(module, "FORM_TRIPLES", FormCode(Form::kTriples)) &&
        AddObject(module, "FORM_PAIRS", FormCode(Form::kPairs));
    return added ? 0 : -1;
}

int Traverse(PyObject *module, visitproc visit, void *arg) {
    ModuleState *state = StateOfModule(module);
    if (state == nullptr) return 0;
    Py_VISIT(state->token_type);
    for (PyObject *code : state->codes) Py_VISIT(code);
    return 0;
}

int Clear(PyObject *module) {
    ModuleState *state = StateOfModule(module);
    if (state == nullptr) return 0;
    Py_CLEAR(state->token_type);
    for (PyObject *&code : state->codes) Py_CLEAR(code);
    for (PyObject *&name : state->names) Py_CLEAR(name);
    state->slices.Clear();
    for (int i = 0; i < state->kept_count; ++i) PyObject_Free(state->kept[i]);
    state->kept_count = 0;
    return 0;
}

void Free(void *module) { Clear(static_cast<PyObject *>(module)); }

// Python 3.12's Py_mod_multiple_interpreters is left out: its default
// allows interpreters that share the GIL, and no more is claimed.
PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void *>(Exec)}, {0, nullptr}};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT,
                       "formulalex._formulalex",
                       "The formulalex library: its scanner, token table and problem finder.",
                       sizeof(ModuleState),
                       kFunctions,
                       kSlots,
                       Traverse,
                       Clear,
                       Free};

// Python allocates the state zeroed and never runs a constructor.
static_assert(std::is_trivial_v<ModuleState>, "a module's state is plain data");

}  // namespace

ModuleState *StateOfModule(PyObject *module) {
    return static_cast<ModuleState *>(PyModule_GetState(module));
}

ModuleState *StateOfType(PyTypeObject *type) {
    // The type's bases in order, itself first, as PyType_GetModuleByDef
    // looks (which Python 3.10 lacks), with no exception for none.
    PyObject *mro = type->tp_mro;
    if (mro == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro); ++i) {
        auto *base = reinterpret_cast<PyTypeObject *>(PyTuple_GET_ITEM(mro, i));
        if (!PyType_HasFeature(base, Py_TPFLAGS_HEAPTYPE)) continue;
        PyObject *module = reinterpret_cast<PyHeapTypeObject *>(base)->ht_module;
        if (module != nullptr && PyModule_GetDef(module) == &kModule) return StateOfModule(module);
    }
    return nullptr;
}

}  // namespace formulalex::python

// The name is the one Python looks for: PyInit_ and the module's name.
PyMODINIT_FUNC PyInit__formulalex(void) {  // NOLINT(bugprone-reserved-identifier)
    return PyModuleDef_Init(&formulalex::python::kModule);
}
