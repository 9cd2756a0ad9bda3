// SPDX-License-Identifier: MIT
// How the library reaches the editor window: SendMessageA on Windows, the
// host process's scintilla_send_message elsewhere.
#include "exports/editor_binding.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace formulalex::exports {

#if defined(_WIN32)

namespace {
std::intptr_t SendToWindow(void *window, unsigned int message, std::uintptr_t wparam,
                           std::intptr_t lparam) {
    return static_cast<std::intptr_t>(SendMessageA(static_cast<HWND>(window), message,
                                                   static_cast<WPARAM>(wparam),
                                                   static_cast<LPARAM>(lparam)));
}
}  // namespace

SendFunction FindSendFunction() { return &SendToWindow; }

#else

// Scintilla's GTK widget exports
//     intptr_t scintilla_send_message(void *sci, unsigned int msg,
//                                     uintptr_t wParam, intptr_t lParam);
// It is looked up in the whole process on every call: cheap next to styling
// a range, and right even if the editor component is loaded after us.
SendFunction FindSendFunction() {
    return reinterpret_cast<SendFunction>(dlsym(RTLD_DEFAULT, "scintilla_send_message"));
}

#endif

}  // namespace formulalex::exports
