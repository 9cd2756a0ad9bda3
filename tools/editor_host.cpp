/*
 * Runs Lex over a string and turns the messages it sends back into calls of `take`. Scan puts a
 * Document on its own stack and passes Lex a handle to it: a window on Windows, the Document's
 * address elsewhere. Both routes end in Document::Receive, which runs while Lex is still working
 * and keeps the position, the byte total and any exception. Scan reads the last two once Lex has
 * returned, to choose between success and a throw.
 */
#include "editor_host.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "formulalex.h"
#include "text_range.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tool {

namespace {

using namespace formulalex::editor;  // the SCI_* messages and the TextRange record

struct Document {
    const std::string *text = nullptr;
    const std::function<void(const Token &)> *take = nullptr;
    std::size_t styling_position = 0;
    std::size_t styled = 0;        // bytes handed on as tokens
    std::exception_ptr failure;    // what `take` threw; later tokens are dropped

    std::intptr_t Receive(unsigned int message, std::uintptr_t wparam, std::intptr_t lparam) {
        switch (message) {
        case SCI_GETTEXTRANGE: {
            return FillTextRange(*text, *reinterpret_cast<TextRange *>(lparam));
        }
        case SCI_STARTSTYLING:
            styling_position = static_cast<std::size_t>(wparam);
            return 0;
        case SCI_SETSTYLING:
            // After the first exception `take` is not called again, and `styled` stops growing.
            if (!failure) {
                const Token token{styling_position, static_cast<std::size_t>(wparam), static_cast<int>(lparam)};
                try {
                    (*take)(token);
                    styled += token.length;
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            // The position moves on even when the token was dropped, so lengths that follow one
            // start stay aligned: a start at 4 with lengths 3 and 2 gives offsets 4 and 7.
            styling_position += static_cast<std::size_t>(wparam);
            return 0;
        default:
            return 0;
        }
    }
};

#if defined(_WIN32)

// On Windows Lex reaches the editor with SendMessageA, so the document sits
// behind a message-only window whose procedure hands it the messages.
LRESULT CALLBACK DocumentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null for messages that arrive while CreateWindowExA is still running, because OpenWindow
    // stores the pointer only afterwards; those take the default path.
    auto *document = reinterpret_cast<Document *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (document != nullptr && (message == SCI_GETTEXTRANGE || message == SCI_STARTSTYLING ||
                                message == SCI_SETSTYLING))
        return document->Receive(message, wparam, lparam);
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND OpenWindow(Document &document) {
    static const char kClass[] = "formulalex-document";
    // A class name can be registered only once per process, so the static keeps the first result,
    // success or failure, for later scans.
    static const bool registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DocumentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        return RegisterClassA(&wc) != 0;
    }();
    if (!registered) return nullptr;
    HWND window = CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // The window borrows the Document, which must outlive it; Scan destroys the window before its
    // local goes out of scope.
    if (window != nullptr) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&document));
    return window;
}

#endif

}  // namespace

void Scan(const std::string &text, const ScanSettings &settings, const std::function<void(const Token &)> &take) {
    if (text.empty()) return;
    Document document;
    document.text = &text;
    document.take = &take;
    // Lex takes mutable char pointers, so it gets copies of the const settings. An empty list
    // still yields a valid pointer, to its terminating NUL.
    std::string lists[2] = {settings.keywords[0], settings.keywords[1]};
    char *words[2] = {&lists[0][0], &lists[1][0]};
#if defined(_WIN32)
    HWND window = OpenWindow(document);
    if (window == nullptr) throw std::runtime_error("cannot open the document window");
    Lex(0, 0, static_cast<int>(text.size()), settings.initial_style, words, window, nullptr);
    DestroyWindow(window);
#else
    Lex(0, 0, static_cast<int>(text.size()), settings.initial_style, words, &document, nullptr);
#endif
    // This test comes first because a failed `take` also leaves `styled` short, and the length
    // test would then report bad_alloc in place of the real exception.
    if (document.failure) std::rethrow_exception(document.failure);
    if (document.styled != text.size()) throw std::bad_alloc();
}

}  // namespace tool

#if !defined(_WIN32)
// Elsewhere Lex finds the editor's C entry point in the process by name;
// the program exports this definition (ENABLE_EXPORTS), and the window
// handle that Lex passes back is the Document.
extern "C" __attribute__((visibility("default"))) std::intptr_t scintilla_send_message(
    void *window, unsigned int message, std::uintptr_t wparam, std::intptr_t lparam) {
    return static_cast<tool::Document *>(window)->Receive(message, wparam, lparam);
}
#endif
