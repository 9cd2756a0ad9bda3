// SPDX-License-Identifier: MIT
// Python texts to the bytes the scanner reads, and back.
#include "python_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace formulalex::python {

namespace {

using common::Encoding;

bool TooLarge(std::size_t size, const char *unit) {
    PyErr_Format(PyExc_ValueError,
                 "the text is %zu %s long; formulalex takes texts of at most %zu bytes (256 MiB)",
                 size, unit, kMaxTextBytes);
    return false;
}

bool NoForm(PyObject *text, Py_ssize_t index, Py_UCS4 cp, Encoding encoding) {
    char number[16];  // "U+10FFFF"
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(cp));
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        PyErr_Format(PyExc_ValueError, "text[%zd] is a lone surrogate (%s), which has no %s form",
                     index, number, common::EncodingName(encoding));
    } else if (PyObject *character = PyUnicode_Substring(text, index, index + 1)) {
        PyErr_Format(PyExc_ValueError, "text[%zd] is %R (%s), which %s cannot hold", index,
                     character, number, common::EncodingName(encoding));
        Py_DECREF(character);
    }
    return false;
}

// The length of the character that begins with `lead` in the GBK bytes
// that HoldStr makes with common::EncodeChar: one byte below 0x80, else two.
std::size_t GbkCharLength(unsigned char lead) { return lead < 0x80 ? 1 : 2; }

constexpr std::size_t kKeyBytes = sizeof SliceCache::Slot::key;

// The most bytes a character of a str of `kind` takes in `encoding`: in
// UTF-8 two for Latin-1, three for the BMP, four beyond; in GBK two.
std::size_t MostBytes(int kind, Encoding encoding) {
    if (encoding == Encoding::kGbk) return 2;
    return kind == PyUnicode_1BYTE_KIND ? 2 : kind == PyUnicode_2BYTE_KIND ? 3 : 4;
}

// The bytes of `length` characters in `encoding`, counted as
// common::EncodeChar makes them: in UTF-8 one to four by code point, in
// GBK one for ASCII and two for any other.  A character with no form (a
// lone surrogate, one GBK cannot hold) counts as if it had one; encoding
// the text refuses it afterwards.
template <typename Char>
std::size_t EncodedSize(const Char *chars, std::size_t length, Encoding encoding) {
    std::size_t size = length;  // a byte each, and those beyond ASCII more
    if (encoding == Encoding::kGbk) {
        for (std::size_t i = 0; i < length; ++i)
            size += static_cast<std::size_t>(std::uint32_t{chars[i]} >= 0x80);
        return size;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t cp = chars[i];
        size += static_cast<std::size_t>(cp >= 0x80) + static_cast<std::size_t>(cp >= 0x800) +
                static_cast<std::size_t>(cp >= 0x10000);
    }
    return size;
}

std::size_t EncodedSize(PyObject *text, Encoding encoding) {
    const void *data = PyUnicode_DATA(text);
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
    switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:
        return EncodedSize(static_cast<const Py_UCS1 *>(data), length, encoding);
    case PyUnicode_2BYTE_KIND:
        return EncodedSize(static_cast<const Py_UCS2 *>(data), length, encoding);
    default: return EncodedSize(static_cast<const Py_UCS4 *>(data), length, encoding);
    }
}

}  // namespace

void SliceCache::Clear() {
    for (Slot &slot : slots) Py_CLEAR(slot.text);
}

// The str made may be of a narrower kind than the one it was cut from, so
// the key, not the text, is compared.
PyObject *SliceText(SliceCache *cache, PyObject *str, std::size_t first, std::size_t last) {
    const int kind = PyUnicode_KIND(str);
    const auto width = static_cast<std::size_t>(kind);  // bytes a character
    const std::size_t size = (last - first) * width;
    const auto start = static_cast<Py_ssize_t>(first), end = static_cast<Py_ssize_t>(last);
    // Single characters need no cache: Python keeps those of Latin-1.
    if (cache == nullptr || last - first < 2 || size > kKeyBytes)
        return PyUnicode_Substring(str, start, end);
    std::uint64_t key[4] = {0, 0, 0, 0};
    std::memcpy(key, static_cast<const char *>(PyUnicode_DATA(str)) + first * width, size);
    const auto kind_and_size =
        static_cast<std::uint32_t>(kind) << 8 | static_cast<std::uint32_t>(size);
    std::uint64_t hash = (key[0] ^ key[1] * 0x9E3779B97F4A7C15u ^ key[2] ^ key[3] ^ kind_and_size) *
                         0xFF51AFD7ED558CCDu;
    SliceCache::Slot &slot = cache->slots[(hash >> 40) % SliceCache::kSlots];
    if (slot.text != nullptr && slot.kind_and_size == kind_and_size && slot.key[0] == key[0] &&
        slot.key[1] == key[1] && slot.key[2] == key[2] && slot.key[3] == key[3])
        return Py_NewRef(slot.text);
    PyObject *text = PyUnicode_Substring(str, start, end);
    if (text == nullptr) return nullptr;
    Py_XSETREF(slot.text, Py_NewRef(text));
    std::memcpy(slot.key, key, sizeof key);
    slot.kind_and_size = kind_and_size;
    return text;
}

bool EncodingFromCode(int code, common::Encoding &encoding, bool guess) {
    if (code == FORMULALEX_UTF8 || code == FORMULALEX_GBK ||
        (guess && code == FORMULALEX_ENCODING_GUESS)) {
        encoding = static_cast<Encoding>(code);
        return true;
    }
    PyErr_Format(PyExc_ValueError, "unknown encoding code %d", code);
    return false;
}

void PythonText::Clear() {
    Py_CLEAR(owner_);
    Py_CLEAR(str_);
    data_ = nullptr;
    size_ = 0;
    next_char_ = chars_ = 0;
}

bool PythonText::Hold(PyObject *text, Encoding encoding) {
    Clear();
    encoding_ = encoding;
    one_byte_chars_ = true;
    if (PyUnicode_Check(text)) return HoldStr(text, encoding);
    if (PyBytes_Check(text)) {
        const auto size = static_cast<std::size_t>(PyBytes_GET_SIZE(text));
        if (size > kMaxTextBytes) return TooLarge(size, "bytes");
        Py_INCREF(text);
        owner_ = text;
    } else if (PyObject_CheckBuffer(text)) {
        // Another bytes-like object (bytearray, memoryview, mmap) may change
        // while its tokens are read: the scan takes a copy of its bytes, in
        // order, so a view whose items are not side by side is taken too.
        Py_buffer view;
        if (PyObject_GetBuffer(text, &view, PyBUF_FULL_RO) != 0) return false;
        const auto size = static_cast<std::size_t>(view.len);
        if (size > kMaxTextBytes) {
            PyBuffer_Release(&view);
            return TooLarge(size, "bytes");
        }
        owner_ = PyBytes_FromStringAndSize(nullptr, view.len);
        if (owner_ != nullptr &&
            PyBuffer_ToContiguous(PyBytes_AS_STRING(owner_), &view, view.len, 'C') != 0)
            Py_CLEAR(owner_);
        PyBuffer_Release(&view);
        if (owner_ == nullptr) return false;
    } else {
        PyErr_Format(PyExc_TypeError, "text must be a str or a bytes-like object, not '%.200s'",
                     Py_TYPE(text)->tp_name);
        return false;
    }
    data_ = PyBytes_AS_STRING(owner_);
    size_ = static_cast<std::size_t>(PyBytes_GET_SIZE(owner_));
    return true;
}

bool PythonText::HoldStr(PyObject *text, Encoding encoding) try {
    if (encoding == Encoding::kGuess) {
        PyErr_SetString(PyExc_ValueError,
                        "a str has no encoding to guess: give encoding='utf-8' or 'gbk', the "
                        "bytes it is scanned in (only bytes may be guessed)");
        return false;
    }
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    if (static_cast<std::size_t>(length) > kMaxTextBytes)
        return TooLarge(static_cast<std::size_t>(length), "characters");
    if (PyUnicode_IS_ASCII(text)) {  // the same bytes in either encoding, one per character
        Py_INCREF(text);
        Py_INCREF(text);
        owner_ = str_ = text;
        data_ = static_cast<const char *>(PyUnicode_DATA(text));
        size_ = static_cast<std::size_t>(length);
        return true;
    }
    // Its size in the encoding before any of it is encoded: the most its
    // characters may take, or where that is over the bound, the count.
    const int kind = PyUnicode_KIND(text);
    const std::size_t most = static_cast<std::size_t>(length) * MostBytes(kind, encoding);
    const std::size_t size = most > kMaxTextBytes ? EncodedSize(text, encoding) : most;
    if (size > kMaxTextBytes)
        return TooLarge(size, encoding == Encoding::kGbk ? "bytes in GBK" : "bytes in UTF-8");
    if (encoding == Encoding::kUtf8) return HoldUtf8(text);
    const void *chars = PyUnicode_DATA(text);
    std::string bytes;
    bytes.reserve(size);
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Py_UCS4 cp = PyUnicode_READ(kind, chars, i);
        if (!common::EncodeChar(static_cast<char32_t>(cp), encoding, bytes))
            return NoForm(text, i, cp, encoding);
    }
    owner_ = PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
    if (owner_ == nullptr) return false;
    Py_INCREF(text);
    str_ = text;
    data_ = PyBytes_AS_STRING(owner_);
    size_ = bytes.size();
    one_byte_chars_ = false;
    return true;
} catch (const std::bad_alloc &) {
    PyErr_NoMemory();
    return false;
}

// A str in UTF-8, by Python's own encoder, once its size is known to be
// within the bound: a lone surrogate is the one character that has no
// UTF-8 form.
bool PythonText::HoldUtf8(PyObject *text) {
    owner_ = PyUnicode_AsUTF8String(text);
    if (owner_ == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return false;
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        Py_ssize_t index = 0;
        if (PyUnicodeEncodeError_GetStart(value, &index) != 0) PyErr_Clear();
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        return NoForm(text, index, PyUnicode_READ_CHAR(text, index), Encoding::kUtf8);
    }
    size_ = static_cast<std::size_t>(PyBytes_GET_SIZE(owner_));
    Py_INCREF(text);
    str_ = text;
    data_ = PyBytes_AS_STRING(owner_);
    one_byte_chars_ = false;
    return true;
}

std::size_t PythonText::Offset(std::size_t byte) {
    if (one_byte_chars_) return byte;
    if (encoding_ == Encoding::kUtf8) {  // the characters begun: the bytes that continue none
        for (; next_char_ < byte; ++next_char_)
            chars_ += (static_cast<unsigned char>(data_[next_char_]) & 0xC0) != 0x80;
        return chars_;
    }
    while (next_char_ < byte) {
        ++chars_;
        next_char_ += GbkCharLength(static_cast<unsigned char>(data_[next_char_]));
    }
    return chars_;
}

PyObject *PythonText::Text(SliceCache *cache, std::size_t start, std::size_t end, std::size_t first,
                           std::size_t last) const {
    if (str_ != nullptr) return SliceText(cache, str_, first, last);
    return DecodeText(data_ + start, end - start, encoding_);
}

PyObject *DecodeText(const char *bytes, std::size_t length, Encoding encoding) try {
    std::size_t ascii = 0;
    while (ascii < length && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii == length)
        return PyUnicode_FromKindAndData(PyUnicode_1BYTE_KIND, bytes,
                                         static_cast<Py_ssize_t>(length));
    std::string utf8(bytes, ascii);
    for (std::size_t i = ascii, len; i < length; i += len) {
        char32_t cp;
        len = common::DecodeChar(bytes + i, length - i, encoding, cp);
        common::AppendUtf8(utf8, cp);
    }
    return PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), nullptr);
} catch (const std::bad_alloc &) {
    return PyErr_NoMemory();
}

}  // namespace formulalex::python
