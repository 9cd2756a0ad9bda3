// SPDX-License-Identifier: MIT
// The problems of a text, through the library's batch scan and the tool's
// problem finder, with the GIL let go while a long text is read.
#include "check.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/problems.h"
#include "formulalex.h"
#include "scan_text.h"
#include "scanner_type.h"

namespace formulalex::python {

namespace {

// A problem as plain C++ values, with no Python objects, so that FindProblems can gather them
// while the GIL is let go; ProblemList turns them into tuples once it is held again.
struct Found {
    std::size_t line, column;
    std::string message;
    bool note;
};

// Frees the scanner on each way out of FindProblems, including the early false and a
// std::bad_alloc.
struct ScannerDeleter {
    void operator()(formulalex_scanner *scanner) const { formulalex_destroy(scanner); }
};

// Scans `text` from `condition` and gathers its problems; false with the
// library's message in `failure` when the scan could not finish.  Throws
// std::bad_alloc.
bool FindProblems(const std::string &text, common::Encoding encoding, int condition,
                  std::vector<Found> &found, std::string &failure) {
    const std::unique_ptr<formulalex_scanner, ScannerDeleter> scanner(formulalex_create());
    if (!scanner) throw std::bad_alloc();
    common::ProblemFinder finder(condition, encoding);
    common::LineColumns positions(text, encoding);
    // The finder calls this during both Take and Finish. The byte column is dropped, since Python
    // is told columns in characters.
    const common::ProblemFinder::Report report = [&](const common::Problem &problem) {
        std::size_t line, byte_column, column;
        positions.At(problem.offset, line, byte_column, column);
        found.push_back(
            {line, column, common::ProblemMessage(problem, text, encoding), problem.note});
    };
    // A failure in either call skips the loop, and formulalex_error below then decides the
    // outcome.
    if (formulalex_set_text(scanner.get(), text.data(), text.size()) == 0 &&
        formulalex_begin(scanner.get(), condition) == 0) {
        std::vector<unsigned char> codes(kBatch);
        std::vector<std::size_t> offsets(kBatch), lengths(kBatch);
        for (std::size_t n; (n = formulalex_next_tokens(scanner.get(), codes.data(), offsets.data(),
                                                        lengths.data(), kBatch));)
            for (std::size_t i = 0; i < n; ++i)
                finder.Take(text, {offsets[i], lengths[i], codes[i]}, report);
    }
    if (const char *error = formulalex_error(scanner.get())) {
        failure = error;
        return false;
    }
    // Finish may add problems through the same callback, so it is reached only when the scan left
    // no error.
    finder.Finish(text.size(), report);
    return true;
}

// Needs the GIL. The new list starts with null slots and PyList_SET_ITEM takes over each tuple's
// reference, so on a failure dropping the list also frees the tuples already placed.
PyObject *ProblemList(const std::vector<Found> &found) {
    PyObject *list = PyList_New(static_cast<Py_ssize_t>(found.size()));
    if (list == nullptr) return nullptr;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Found &f = found[i];
        // The s# format reads a Py_ssize_t length, which is why PY_SSIZE_T_CLEAN comes before
        // Python.h, and it decodes the message as UTF-8. O adds its own reference to True or
        // False.
        PyObject *item =
            Py_BuildValue("(nns#O)", static_cast<Py_ssize_t>(f.line),
                          static_cast<Py_ssize_t>(f.column), f.message.data(),
                          static_cast<Py_ssize_t>(f.message.size()), f.note ? Py_True : Py_False);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace

PyObject *Check(PyObject *, PyObject *args) {
    PyObject *text_value, *condition_value;
    int encoding_code;
    if (!PyArg_ParseTuple(args, "OiO:check", &text_value, &encoding_code, &condition_value))
        return nullptr;
    common::Encoding encoding;
    int condition;
    if (!EncodingFromCode(encoding_code, encoding) || !ConditionFrom(condition_value, condition))
        return nullptr;
    ScanText text;
    if (!text.Take(text_value, encoding)) return nullptr;
    std::vector<Found> found;
    std::string failure;
    bool finished = false, memory = true;
    // A text of 65,536 scanned bytes lets the GIL go; one of 65,535 keeps it, and state stays
    // null.
    const bool release = text.size() >= kReleaseGilFrom;
    PyThreadState *state = release ? PyEval_SaveThread() : nullptr;
    // Nothing in this block may touch Python, not even to set an exception, so running out of
    // memory is only noted in a flag. The bytes read stay valid because text holds a reference to
    // their owner.
    try {
        const std::string bytes(text.data(), text.size());
        finished = FindProblems(bytes, encoding, condition, found, failure);
    } catch (const std::bad_alloc &) {
        memory = false;
    }
    // This must come before the exceptions and the list below, and before the destructor of text,
    // which drops references.
    if (state != nullptr) PyEval_RestoreThread(state);
    if (!memory) return PyErr_NoMemory();
    if (!finished) {
        PyErr_SetString(PyExc_MemoryError, failure.c_str());
        return nullptr;
    }
    return ProblemList(found);
}

}  // namespace formulalex::python
