// SPDX-License-Identifier: MIT
// A library that does no scanning behind the library's tokenizer and batch
// entry points, with their signatures (formulalex.h), for the floor of the
// per-token road: loaded by its path and called through dlsym's pointers as
// the library is (host_bench), it shows what the calls themselves cost.
// SetLexString copies the text as the library does; each YYLex then hands
// out the next byte as a one-byte TOKEN_OPERATOR and writes the NUL after
// it, with the byte it displaced put back at the next call.  Nothing of a
// token's code or length depends on the bytes.
#include <cstring>
#include <string>

#include "formulalex.h"

namespace {

struct Stub {
    std::string text;
    std::size_t next = 0;   // the offset of the next token
    char *token = nullptr;  // the current token
    char *nul = nullptr;    // where its NUL was written, if it was
    char held = '\0';       // the byte that NUL displaced
    int length = 0;
};

}  // namespace

extern "C" {

FORMULALEX_API void *FORMULALEX_CDECL LexInit(void) { return new Stub; }

FORMULALEX_API void FORMULALEX_CDECL LexUninit(void *handle) { delete static_cast<Stub *>(handle); }

FORMULALEX_API void FORMULALEX_CDECL SetLexString(void *handle, const char *text) {
    if (handle == nullptr || text == nullptr) return;
    Stub &stub = *static_cast<Stub *>(handle);
    if (stub.nul != nullptr) *stub.nul = stub.held;
    stub.text.assign(text, std::strlen(text));
    stub = Stub{std::move(stub.text)};
}

FORMULALEX_API int FORMULALEX_CDECL YYLex(void *handle) {
    if (handle == nullptr) return TOKEN_END;
    Stub &stub = *static_cast<Stub *>(handle);
    if (stub.nul != nullptr) *stub.nul = stub.held;
    if (stub.next >= stub.text.size()) {
        stub.token = &stub.text[stub.text.size()];  // the empty text
        stub.nul = nullptr;
        stub.length = 1;
        return TOKEN_END;
    }
    stub.token = &stub.text[stub.next++];
    stub.nul = stub.token + 1;
    stub.held = *stub.nul;
    *stub.nul = '\0';
    stub.length = 1;
    return TOKEN_OPERATOR;
}

FORMULALEX_API const char *FORMULALEX_CDECL YYText(void *handle) {
    return handle != nullptr ? static_cast<const Stub *>(handle)->token : nullptr;
}

FORMULALEX_API int FORMULALEX_CDECL YYLeng(void *handle) {
    return handle != nullptr ? static_cast<const Stub *>(handle)->length : 0;
}

// The batch entry points, the same way: a byte a token.
struct formulalex_scanner {
    std::string text;
    std::size_t next = 0;
};

FORMULALEX_API formulalex_scanner *FORMULALEX_CDECL formulalex_create(void) {
    return new formulalex_scanner;
}

FORMULALEX_API void FORMULALEX_CDECL formulalex_destroy(formulalex_scanner *scanner) {
    delete scanner;
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_set_text(formulalex_scanner *scanner,
                                                        const char *text, size_t length) {
    if (scanner == nullptr) return 0;
    scanner->text.assign(text != nullptr ? text : "", text != nullptr ? length : 0);
    scanner->next = 0;
    return 1;
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_next_tokens(formulalex_scanner *scanner,
                                                              unsigned char *codes, size_t *offsets,
                                                              size_t *lengths, size_t capacity) {
    if (scanner == nullptr) return 0;
    size_t n = 0;
    for (; n < capacity && scanner->next < scanner->text.size(); ++n, ++scanner->next) {
        codes[n] = TOKEN_OPERATOR;
        if (offsets != nullptr) offsets[n] = scanner->next;
        if (lengths != nullptr) lengths[n] = 1;
    }
    return n;
}

}  // extern "C"
