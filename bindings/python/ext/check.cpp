// SPDX-License-Identifier: MIT
// The problems of a text, from the library's formulalex_check, with the GIL
// let go while a long text is read.  All that is done here is to tell the
// problems' byte ranges in the characters of a str.
#include "check.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "formulalex.h"
#include "python_text.h"
#include "scanner_type.h"

namespace formulalex::python {

namespace {

struct ProblemsDeleter {
    void operator()(formulalex_problems *problems) const { formulalex_problems_free(problems); }
};
using Problems = std::unique_ptr<formulalex_problems, ProblemsDeleter>;

// Where each problem starts and ends in the text: a problem stands for
// every character that holds one of its bytes, from the one that holds its
// first byte to the end of the one that holds its last; one that names no
// text lies at the character that holds its offset.  PythonText::Offset
// counts the characters that begin before a byte, asked in increasing
// order, so the bytes asked are sorted first.
std::vector<std::pair<std::size_t, std::size_t>> Spans(const formulalex_problems *problems,
                                                       PythonText &text) {
    const std::size_t count = formulalex_problem_count(problems);
    // For each problem: the byte after its first (or after its place), whose
    // count less one is the character that holds it, and the byte after its
    // last.
    std::vector<std::pair<std::size_t, std::size_t>> asked;  // (byte, slot)
    asked.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const formulalex_problem &p = *formulalex_problem_at(problems, i);
        const std::size_t first = std::min(p.offset + 1, text.size() + 1);
        asked.emplace_back(first, 2 * i);
        asked.emplace_back(p.length != 0 ? p.offset + p.length : first, 2 * i + 1);
    }
    std::sort(asked.begin(), asked.end());
    std::vector<std::size_t> told(asked.size());
    for (const auto &[byte, slot] : asked)
        told[slot] = byte > text.size() ? text.Offset(text.size()) + 1 : text.Offset(byte);
    std::vector<std::pair<std::size_t, std::size_t>> spans(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = told[2 * i] - 1;
        const bool named = formulalex_problem_at(problems, i)->length != 0;
        spans[i] = {start, named ? told[2 * i + 1] : start};
    }
    return spans;
}

PyObject *ProblemList(const formulalex_problems *problems, PythonText &text) {
    const std::vector<std::pair<std::size_t, std::size_t>> spans = Spans(problems, text);
    PyObject *list = PyList_New(static_cast<Py_ssize_t>(spans.size()));
    for (std::size_t i = 0; list != nullptr && i < spans.size(); ++i) {
        const formulalex_problem &p = *formulalex_problem_at(problems, i);
        const char *severity = SeverityName(p.severity);
        PyObject *item = Py_BuildValue(
            "(nnnnnsss)", static_cast<Py_ssize_t>(spans[i].first),
            static_cast<Py_ssize_t>(spans[i].second), static_cast<Py_ssize_t>(p.line),
            static_cast<Py_ssize_t>(p.char_column), static_cast<Py_ssize_t>(p.byte_column),
            formulalex_problem_kind_name(p.kind), severity != nullptr ? severity : "?", p.message);
        if (item == nullptr) Py_CLEAR(list);
        else PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace

const char *SeverityName(int severity) {
    switch (severity) {
    case FORMULALEX_SEVERITY_ERROR: return "error";
    case FORMULALEX_SEVERITY_NOTE: return "note";
    default: return nullptr;
    }
}

PyObject *Check(PyObject *, PyObject *args) {
    PyObject *text_value, *condition_value;
    int encoding_code;
    if (!PyArg_ParseTuple(args, "OiO:check", &text_value, &encoding_code, &condition_value))
        return nullptr;
    common::Encoding encoding;
    int condition;
    if (!EncodingFromCode(encoding_code, encoding, true) ||
        !ConditionFrom(condition_value, condition))
        return nullptr;
    PythonText text;
    if (!text.Hold(text_value, encoding)) return nullptr;
    const bool release = text.size() >= kReleaseGilFrom;
    PyThreadState *state = release ? PyEval_SaveThread() : nullptr;
    const Problems problems(
        formulalex_check(text.data(), text.size(), static_cast<int>(encoding), condition));
    if (state != nullptr) PyEval_RestoreThread(state);
    if (!problems) return PyErr_NoMemory();
    if (const char *failure = formulalex_problems_error(problems.get())) {
        PyErr_SetString(PyExc_MemoryError, failure);
        return nullptr;
    }
    PyObject *list;
    try {
        list = ProblemList(problems.get(), text);
    } catch (const std::bad_alloc &) {
        return PyErr_NoMemory();
    }
    if (list == nullptr) return nullptr;
    return Py_BuildValue("(iN)", formulalex_problems_encoding(problems.get()), list);
}

}  // namespace formulalex::python
