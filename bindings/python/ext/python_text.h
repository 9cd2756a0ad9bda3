// SPDX-License-Identifier: MIT
// A Python text as the scanner reads it: a str is scanned in the bytes of
// an encoding (UTF-8 or GBK) and its tokens are told in characters; bytes
// (and other bytes-like objects) are scanned as stored and told in bytes,
// their token texts decoded by the encoding.
#ifndef FORMULALEX_PYTHON_PYTHON_TEXT_H
#define FORMULALEX_PYTHON_PYTHON_TEXT_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "common/text_encoding.h"

namespace formulalex::python {

// The longest text taken, in bytes as scanned: 256 MiB, the bound the
// language server sets on a message.
inline constexpr std::size_t kMaxTextBytes = std::size_t(256) << 20;

// Tokens fetched from the library at once, and the length of text from
// which the GIL is let go while the library works on it.
inline constexpr std::size_t kBatch = 1024;
inline constexpr std::size_t kReleaseGilFrom = std::size_t(64) << 10;

// Reads an encoding code of the module, the library's FORMULALEX_UTF8 or
// FORMULALEX_GBK, and FORMULALEX_ENCODING_GUESS where `guess` allows it;
// false with ValueError set for any other value.
bool EncodingFromCode(int code, common::Encoding &encoding, bool guess = false);

// The cache of SliceText, one a module (module_state.h).  A slot holds a
// text and its key: the str's kind and the bytes of its characters in that
// kind (at most 32).  Zeroed, it is empty.
struct SliceCache {
    struct Slot {
        PyObject *text;
        std::uint64_t key[4];
        std::uint32_t kind_and_size;
    };
    static constexpr std::size_t kSlots = 2048;
    Slot slots[kSlots];

    // Lets every text go.  Needs the GIL.
    void Clear();
};

// str[first:last], a new reference.  Short texts repeat in formulas
// (names, keywords, operators, blanks): each comes from `cache`, which
// holds the last short text of each slot, so that a few strings serve a
// whole scan instead of one string a token; with no cache, a new string.
// Needs the GIL.
PyObject *SliceText(SliceCache *cache, PyObject *str, std::size_t first, std::size_t last);

// The text of bytes in `encoding`, each byte that begins no character
// U+FFFD; null with a Python exception set on failure.
PyObject *DecodeText(const char *bytes, std::size_t length, common::Encoding encoding);

class PythonText {
public:
    PythonText() = default;
    ~PythonText() { Clear(); }
    PythonText(const PythonText &) = delete;
    PythonText &operator=(const PythonText &) = delete;

    // Holds `text` read as `encoding`; kGuess only for bytes, whose
    // encoding the library then guesses (a str is refused: it has no bytes
    // of its own to guess from).  A bytes-like object whose items are not
    // side by side (a strided memoryview) is read as its bytes in order, as
    // bytes() of it gives them.  A text over kMaxTextBytes is refused before
    // any of it is copied: a str's size in the encoding is counted from its
    // characters.  False, with a Python exception set (TypeError,
    // ValueError, MemoryError) and nothing taken, when it cannot.  Needs the
    // GIL.
    bool Hold(PyObject *text, common::Encoding encoding);

    // Lets the text go.  Needs the GIL.
    void Clear();

    // What tokens are cut from: the str given, or the bytes scanned.
    PyObject *source() const { return str_ != nullptr ? str_ : owner_; }
    const char *data() const { return data_; }
    std::size_t size() const { return size_; }
    common::Encoding encoding() const { return encoding_; }

    // The offset in the text of the scanner's byte offset `byte`, asked in
    // increasing order: itself for bytes; for a str, the number of
    // characters whose first byte lies before it, so that each character
    // belongs to the token that holds its first byte.
    std::size_t Offset(std::size_t byte);

    // A new reference to the text of the token of bytes [start, end), whose
    // offsets Offset told as [first, last): the str's slice (by way of
    // `cache`), or the bytes decoded (each byte that begins no character is
    // U+FFFD).  Null with a Python exception set when memory runs out.
    // Needs the GIL.
    PyObject *Text(SliceCache *cache, std::size_t start, std::size_t end, std::size_t first,
                   std::size_t last) const;

private:
    bool HoldStr(PyObject *text, common::Encoding encoding);
    bool HoldUtf8(PyObject *text);

    PyObject *owner_ = nullptr;  // holds the bytes: a bytes object, or the str when it is ASCII
    PyObject *str_ = nullptr;    // the str given, for its slices; null for bytes
    const char *data_ = nullptr;
    std::size_t size_ = 0;
    common::Encoding encoding_ = common::Encoding::kUtf8;
    bool one_byte_chars_ = true;  // offsets are byte offsets: bytes, or an ASCII str
    // Characters counted: for UTF-8 the bytes up to next_char_, the last byte
    // asked; for GBK up to the first byte of a character, at or past it.
    std::size_t next_char_ = 0;
    std::size_t chars_ = 0;  // characters that begin before next_char_
};

}  // namespace formulalex::python

#endif
