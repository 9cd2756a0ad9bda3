// SPDX-License-Identifier: MIT
// The Token type.
#include "token_type.h"

#include "formulalex.h"
#include "module_state.h"
#include "python_text.h"

namespace formulalex::python {

namespace {

// The count of cases in Field, the length Python sees and the size of the tuples AsTuple builds;
// adding a field means changing these together with kFieldNames and the getters.
constexpr Py_ssize_t kFields = 5;
// In the order of Field's cases. They are also the keys AsDict writes, which Replace passes to
// TokenNew as keywords, so they must match kKeywords there.
const char *const kFieldNames[kFields] = {"code", "name", "start", "end", "text"};

// 64 bytes, a size class of Python's small-object allocator: a token holds
// the text scanned or its own text, never both, in one field.
struct TokenObject {
    // The state of the module of its type, alive while the token is: the
    // token holds its type, and the type its module.
    PyObject_HEAD ModuleState *state;
    common::Encoding encoding;  // of a bytes source
    unsigned char code;
    bool cut;  // whether `text` is the token's text yet
    std::size_t start, end;
    PyObject *name;  // a str
    // The text scanned (str or bytes) until the token's text is cut from
    // it, then the token's text.
    PyObject *text;
};

TokenObject *AsToken(PyObject *self) { return reinterpret_cast<TokenObject *>(self); }

// A token of the module's Token type, from the memory of a freed one
// where the module kept one.  Only touched with the GIL held.
TokenObject *NewToken(ModuleState &state) {
    // The last block kept is the first reused: with kept_count at 3, kept[2] is taken and the
    // count drops to 2.
    void *memory = state.kept_count > 0 ? state.kept[--state.kept_count]
                                        : PyObject_Malloc(sizeof(TokenObject));
    if (memory == nullptr) return reinterpret_cast<TokenObject *>(PyErr_NoMemory());
    // Sets the reference count to 1 and takes a reference to the heap type, the one TokenDealloc
    // gives back.
    PyObject *object = PyObject_Init(static_cast<PyObject *>(memory), state.token_type);
    TokenObject *token = AsToken(object);
    token->state = &state;
    // The block may still hold an old token's bytes. Only `state`, `name` and `text` are set here,
    // so the caller must fill in the code, encoding, cut and offsets before the token is used.
    token->name = token->text = nullptr;
    return token;
}

// The memory is kept by the module for its next token, or goes back to
// Python when the module keeps enough.  The type, and with it the module,
// may go with the token: so it is let go last.
void TokenDealloc(PyObject *object) {
    TokenObject *token = AsToken(object);
    // Both references are dropped before the block is kept, so a kept block is bare memory that
    // keeps no text alive.
    Py_CLEAR(token->name);
    Py_CLEAR(token->text);
    // The type and state are read out now because the block stops being this token's once it is
    // kept or freed below.
    PyTypeObject *type = Py_TYPE(object);
    ModuleState *state = token->state;
    if (state->kept_count < kKeptTokens) state->kept[state->kept_count++] = token;
    else PyObject_Free(object);
    Py_DECREF(type);
}

PyObject *Code(TokenObject *token) { return CodeOf(*token->state, token->code); }

// The token's text, cut from its source the first time it is asked for.
PyObject *Text(TokenObject *token) {
    // Until this runs, the token keeps the whole source alive; afterwards it holds only its own
    // piece. With bytes and offsets 2 and 5, three bytes from offset 2 are decoded.
    if (!token->cut) {
        PyObject *source = token->text;
        PyObject *text = PyUnicode_Check(source)
                             ? SliceText(&token->state->slices, source, token->start, token->end)
                             : DecodeText(PyBytes_AS_STRING(source) + token->start,
                                          token->end - token->start, token->encoding);
        // On failure the source and `cut` are left as they were, so a later call can try again.
        if (text == nullptr) return nullptr;
        token->text = text;
        token->cut = true;
        // The source goes only after `text` and `cut` describe the new string, since this may be
        // its last reference and free it.
        Py_DECREF(source);
    }
    return Py_NewRef(token->text);
}

// The one place that turns a field number into an object, shared by indexing, the getters and the
// tuple and dict forms. It returns a new reference, or null with an exception set.
PyObject *Field(TokenObject *token, Py_ssize_t i) {
    switch (i) {
    case 0: return Code(token);
    case 1: return Py_NewRef(token->name);
    case 2: return PyLong_FromSize_t(token->start);
    case 3: return PyLong_FromSize_t(token->end);
    case 4: return Text(token);
    // The type has no iterator of its own, so Python iterates by asking for items 0, 1, 2 and so
    // on; the IndexError at 5 is what ends a loop or an unpacking.
    default: PyErr_SetString(PyExc_IndexError, "Token index out of range"); return nullptr;
    }
}

// Builds a plain tuple of the five fields, which cuts the text if that is still to be done.
// Comparison, hashing, slicing and pickling all work on this tuple.
PyObject *AsTuple(PyObject *object) {
    PyObject *tuple = PyTuple_New(kFields);
    for (Py_ssize_t i = 0; tuple != nullptr && i < kFields; ++i) {
        PyObject *field = Field(AsToken(object), i);
        // Clearing the tuple also ends the loop, and its unfilled slots are null, which a tuple's
        // deallocation accepts. On success the tuple takes over the field's reference.
        if (field == nullptr) Py_CLEAR(tuple);
        else PyTuple_SET_ITEM(tuple, i, field);
    }
    return tuple;
}

bool ReadOffset(PyObject *value, const char *what, std::size_t &offset) {
    if (!PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "Token %s must be an int, not '%.200s'", what,
                     Py_TYPE(value)->tp_name);
        return false;
    }
    offset = PyLong_AsSize_t(value);
    // The largest size_t has the same bits as the error result, so only a pending exception tells
    // them apart.
    if (offset == static_cast<std::size_t>(-1) && PyErr_Occurred()) {
        // The conversion's own error, such as the OverflowError for -1, is replaced by a
        // ValueError naming the field. It is cleared first because %R runs the value's repr.
        PyErr_Clear();
        PyErr_Format(PyExc_ValueError, "Token %s must be an offset, not %R", what, value);
        return false;
    }
    return true;
}

// Token(code, name, start, end, text)
PyObject *TokenNew(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
    static const char *const kKeywords[] = {"code", "name", "start", "end", "text", nullptr};
    PyObject *code, *name, *start, *end, *text;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!UOOU:Token", const_cast<char **>(kKeywords),
                                     &PyLong_Type, &code, &name, &start, &end, &text))
        return nullptr;
    const long number = PyLong_AsLong(code);
    // An int too large for a long comes back as -1 with an exception set, so it is refused here
    // too. The check also has to precede the narrowing to unsigned char below.
    if (number < 0 || number >= FORMULALEX_TOKEN_COUNT) {
        if (PyErr_Occurred()) PyErr_Clear();
        PyErr_Format(PyExc_ValueError, "Token code must be a token code (0 to %d), not %R",
                     FORMULALEX_TOKEN_COUNT - 1, code);
        return nullptr;
    }
    std::size_t first, last;
    if (!ReadOffset(start, "start", first) || !ReadOffset(end, "end", last)) return nullptr;
    ModuleState *state = StateOfType(type);
    if (state == nullptr || state->token_type == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "formulalex: the module of Token is gone");
        return nullptr;
    }
    TokenObject *token = NewToken(*state);
    if (token == nullptr) return nullptr;
    token->code = static_cast<unsigned char>(number);
    token->encoding = common::Encoding::kUtf8;
    // The text given is the token's own, so Text returns it as it is and never uses the encoding
    // or the offsets. Nothing here compares the offsets with the text's length.
    token->cut = true;
    token->start = first;
    token->end = last;
    token->name = Py_NewRef(name);
    token->text = Py_NewRef(text);
    return reinterpret_cast<PyObject *>(token);
}

Py_ssize_t TokenLength(PyObject *) { return kFields; }

PyObject *TokenItem(PyObject *object, Py_ssize_t i) { return Field(AsToken(object), i); }

PyObject *TokenSubscript(PyObject *object, PyObject *key) {
    if (PyIndex_Check(key)) {
        // An index too large for Py_ssize_t raises IndexError instead of being clipped. As -1 is
        // also a valid index, the next line asks whether an exception is set.
        Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (i == -1 && PyErr_Occurred()) return nullptr;
        // Index -1 becomes 4, the text; -6 becomes -1, which Field refuses with IndexError.
        return Field(AsToken(object), i < 0 ? i + kFields : i);
    }
    // Other keys are left to a real tuple: token[1:3] gives the plain tuple (name, start), and a
    // key of the wrong type gets the tuple's own TypeError.
    PyObject *tuple = AsTuple(object);
    if (tuple == nullptr) return nullptr;
    PyObject *item = PyObject_GetItem(tuple, key);
    Py_DECREF(tuple);
    return item;
}

PyObject *TokenCompare(PyObject *object, PyObject *other, int op) {
    const bool token = Py_IS_TYPE(other, Py_TYPE(object));
    // NotImplemented lets Python try the other operand, then fall back to its default. When a
    // tuple is on the left, the same protocol brings the comparison here with the operands
    // swapped.
    if (!token && !PyTuple_Check(other)) Py_RETURN_NOTIMPLEMENTED;
    PyObject *mine = AsTuple(object);
    PyObject *theirs = token ? AsTuple(other) : Py_NewRef(other);
    PyObject *result =
        mine != nullptr && theirs != nullptr ? PyObject_RichCompare(mine, theirs, op) : nullptr;
    Py_XDECREF(mine);
    Py_XDECREF(theirs);
    return result;
}

// A token equals the tuple of its fields, so it must hash like that tuple for the two to find each
// other in a dict or set.
Py_hash_t TokenHash(PyObject *object) {
    PyObject *tuple = AsTuple(object);
    if (tuple == nullptr) return -1;
    const Py_hash_t hash = PyObject_Hash(tuple);
    Py_DECREF(tuple);
    return hash;
}

PyObject *TokenRepr(PyObject *object) {
    TokenObject *token = AsToken(object);
    PyObject *code = Code(token);
    PyObject *text = code != nullptr ? Text(token) : nullptr;
    PyObject *repr = text != nullptr ? PyUnicode_FromFormat(
                                           "Token(code=%R, name=%R, start=%zu, end=%zu, text=%R)",
                                           code, token->name, token->start, token->end, text)
                                     : nullptr;
    Py_XDECREF(code);
    Py_XDECREF(text);
    return repr;
}

PyObject *GetField(PyObject *object, void *closure) {
    // The closure is the field's number itself, stored in a pointer; it is never dereferenced.
    return Field(AsToken(object), reinterpret_cast<Py_ssize_t>(closure));
}

PyObject *AsDict(PyObject *object, PyObject *) {
    PyObject *dict = PyDict_New();
    for (Py_ssize_t i = 0; dict != nullptr && i < kFields; ++i) {
        PyObject *field = Field(AsToken(object), i);
        if (field == nullptr || PyDict_SetItemString(dict, kFieldNames[i], field) != 0)
            Py_CLEAR(dict);
        // Unlike the tuple's slots, the dict takes its own reference, so this one is dropped
        // whether or not the insertion worked.
        Py_XDECREF(field);
    }
    return dict;
}

// _replace(**changes): a new Token with the fields named changed.
PyObject *Replace(PyObject *object, PyObject *args, PyObject *kwargs) {
    if (PyTuple_GET_SIZE(args) != 0) {
        PyErr_SetString(PyExc_TypeError, "_replace takes keyword arguments only");
        return nullptr;
    }
    // Building the dict cuts the text first, so the new token carries that string:
    // _replace(start=3) changes the offset and leaves the text alone.
    PyObject *fields = AsDict(object, nullptr);
    if (fields == nullptr) return nullptr;
    PyObject *result = nullptr;
    const Py_ssize_t before = PyDict_GET_SIZE(fields);
    if (kwargs == nullptr || PyDict_Update(fields, kwargs) == 0) {
        // A known name overwrites its entry and the size stays 5; an unknown one, as in
        // _replace(colour=1), makes it 6 and is refused.
        if (PyDict_GET_SIZE(fields) != before) {
            PyErr_SetString(PyExc_ValueError, "_replace: unknown field names");
        } else if (PyObject *empty = PyTuple_New(0)) {
            // Going through the constructor gives changed values the same type and range checks as
            // a direct call.
            result = TokenNew(Py_TYPE(object), empty, fields);
            Py_DECREF(empty);
        }
    }
    Py_DECREF(fields);
    return result;
}

PyObject *Reduce(PyObject *object, PyObject *) {
    PyObject *tuple = AsTuple(object);
    if (tuple == nullptr) return nullptr;
    // Pickles as the type and its five arguments, so loading calls TokenNew and the source text is
    // not stored. "N" hands the tuple's reference to the result.
    return Py_BuildValue("(ON)", reinterpret_cast<PyObject *>(Py_TYPE(object)), tuple);
}

PyMethodDef kMethods[] = {
    {"_asdict", AsDict, METH_NOARGS, "The fields as a dict."},
    {"_replace", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Replace)),
     METH_VARARGS | METH_KEYWORDS, "A new Token with the fields named changed."},
    {"__reduce__", Reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr}};

// With no setters the fields are read-only from Python, which the hash relies on. Each closure
// number must match its case in Field.
PyGetSetDef kFieldsDef[] = {
    {"code", GetField, nullptr, "The token code, a TokenCode.", reinterpret_cast<void *>(0)},
    {"name", GetField, nullptr, "The code's name, such as \"TOKEN_NAME\".",
     reinterpret_cast<void *>(1)},
    {"start", GetField, nullptr, "Where it starts: characters of a str, bytes of bytes.",
     reinterpret_cast<void *>(2)},
    {"end", GetField, nullptr, "Where it ends.", reinterpret_cast<void *>(3)},
    {"text", GetField, nullptr, "Its text (for bytes, decoded).", reinterpret_cast<void *>(4)},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

// The sequence slots serve iteration and unpacking, while token[key] goes to the mapping
// subscript, which also handles slices.
PyType_Slot kSlots[] = {
    {Py_tp_doc, const_cast<char *>("Token(code, name, start, end, text): one token.")},
    {Py_tp_new, reinterpret_cast<void *>(TokenNew)},
    {Py_tp_dealloc, reinterpret_cast<void *>(TokenDealloc)},
    {Py_tp_repr, reinterpret_cast<void *>(TokenRepr)},
    {Py_tp_hash, reinterpret_cast<void *>(TokenHash)},
    {Py_tp_richcompare, reinterpret_cast<void *>(TokenCompare)},
    {Py_tp_methods, kMethods},
    {Py_tp_getset, kFieldsDef},
    {Py_sq_length, reinterpret_cast<void *>(TokenLength)},
    {Py_sq_item, reinterpret_cast<void *>(TokenItem)},
    {Py_mp_length, reinterpret_cast<void *>(TokenLength)},
    {Py_mp_subscript, reinterpret_cast<void *>(TokenSubscript)},
    {0, nullptr}};

// Without Py_TPFLAGS_BASETYPE the type cannot be subclassed, so every token is exactly
// sizeof(TokenObject) and a kept block fits any later one. Nor is it tracked by the garbage
// collector, which lets NewToken use plain PyObject_Malloc memory.
PyType_Spec kType = {"formulalex.Token", sizeof(TokenObject), 0, Py_TPFLAGS_DEFAULT, kSlots};

}  // namespace

PyObject *MakeTokenType(PyObject *module) {
    PyObject *type = PyType_FromModuleAndSpec(module, &kType, nullptr);
    if (type == nullptr) return nullptr;
    PyObject *fields = Py_BuildValue("(sssss)", kFieldNames[0], kFieldNames[1], kFieldNames[2],
                                     kFieldNames[3], kFieldNames[4]);
    // __match_args__ lets a match statement take the fields by position, as in case Token(code,
    // name).
    const bool set = fields != nullptr && PyObject_SetAttrString(type, "_fields", fields) == 0 &&
                     PyObject_SetAttrString(type, "__match_args__", fields) == 0;
    Py_XDECREF(fields);
    if (!set) Py_CLEAR(type);
    return type;
}

PyObject *BindTokenCodes(PyObject *module, PyObject *args) {
    PyObject *members;
    if (!PyArg_ParseTuple(args, "O!:_bind", &PyTuple_Type, &members)) return nullptr;
    ModuleState *state = StateOfModule(module);
    if (PyTuple_GET_SIZE(members) != FORMULALEX_TOKEN_COUNT) {
        PyErr_Format(PyExc_ValueError, "_bind: %d token codes are needed", FORMULALEX_TOKEN_COUNT);
        return nullptr;
    }
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        PyObject *member = PyTuple_GET_ITEM(members, code);
        // Place in the tuple must equal value, since the arrays are indexed by code. A value too
        // large for a long reads as -1, which equals no code.
        if (!PyLong_Check(member) || PyLong_AsLong(member) != code) {
            PyErr_Clear();
            PyErr_Format(PyExc_ValueError, "_bind: token code %d is out of place", code);
            return nullptr;
        }
        PyObject *name = PyUnicode_InternFromString(formulalex_tokens[code].name);
        if (name == nullptr) return nullptr;
        // The member is borrowed from the tuple and needs a new reference, while `name` already is
        // one. Py_XSETREF releases whatever an earlier _bind stored.
        Py_XSETREF(state->codes[code], Py_NewRef(member));
        Py_XSETREF(state->names[code], name);
    }
    Py_RETURN_NONE;
}

PyObject *CodeOf(ModuleState &state, int code) {
    PyObject *member = state.codes[code];
    if (member != nullptr) return Py_NewRef(member);
    return PyLong_FromLong(code);
}

PyObject *MakeToken(ModuleState &state, int code, std::size_t start, std::size_t end,
                    PyObject *source, common::Encoding encoding) {
    // The code indexes the arrays unchecked, so callers must pass 0 to FORMULALEX_TOKEN_COUNT - 1.
    // A name is stored right after its member, so having the name means the member is there too.
    if (state.names[code] == nullptr || state.token_type == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "formulalex: the token codes are not bound");
        return nullptr;
    }
    TokenObject *token = NewToken(state);
    if (token == nullptr) return nullptr;
    token->code = static_cast<unsigned char>(code);
    token->encoding = encoding;
    token->cut = false;
    token->start = start;
    token->end = end;
    token->name = Py_NewRef(state.names[code]);
    // Only a reference to the source is taken; the slicing or decoding waits for Text, so tokens
    // whose text is never read skip that cost.
    token->text = Py_NewRef(source);
    return reinterpret_cast<PyObject *>(token);
}

}  // namespace formulalex::python
