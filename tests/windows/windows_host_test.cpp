// SPDX-License-Identifier: MIT
// A Windows host of formulalex.dll, as an editor or another program is one:
// it loads the DLL by path, finds every entry point by its plain name, checks
// each one's calling convention on the stack pointer, and plays the editor
// component with a real (message-only) window whose window procedure answers
// the messages Lex sends through SendMessageA.  It runs the shared case
// tables through Lex and through the tokenizer entry points.
//
//   windows_host_test [PATH-TO-formulalex.dll]
//
// Without an argument the DLL is taken from the program's own directory.
// Prints one line per failed check and closes with "N passed, M failed";
// the exit status is non-zero when any check failed.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host_checks.h"

#include "call_probe.h"
#include "case_tables.h"
#include "exports/editor_binding.h"
#include "formulalex.h"
#include "support/stand_in_editor.h"
#include "support/test_document.h"

using namespace cases;

// The editor's text-range record on Windows, 32-bit or 64-bit: two 32-bit
// positions, then the address of the buffer.
using formulalex::exports::TextRange;
static_assert(offsetof(TextRange, first) == 0 && offsetof(TextRange, last) == 4 &&
                  offsetof(TextRange, text) == 8 && sizeof(TextRange) == 8 + sizeof(char *),
              "text-range record layout");

namespace {

using host_checks::Check;

// The entry points as a host declares them, independently of the library's
// header: cdecl for the tokenizer, stdcall for the editor.
using LexInitFn = void *(__cdecl *)();
using LexUninitFn = void(__cdecl *)(void *);
using SetLexStringFn = void(__cdecl *)(void *, const char *);
using YYLexFn = int(__cdecl *)(void *);
using YYTextFn = const char *(__cdecl *)(void *);
using YYLengFn = int(__cdecl *)(void *);
using GetLexerCountFn = int(__stdcall *)();
using GetLexerNameFn = int(__stdcall *)(unsigned, char *, int);
using GetLexerStatusTextFn = void(__stdcall *)(unsigned, char *, int);
using LexFn = void(__stdcall *)(unsigned, unsigned, int, int, char **, void *, char *);

struct Dll {
    HMODULE module = nullptr;
    LexInitFn LexInit = nullptr;
    LexUninitFn LexUninit = nullptr;
    SetLexStringFn SetLexString = nullptr;
    YYLexFn YYLex = nullptr;
    YYTextFn YYText = nullptr;
    YYLengFn YYLeng = nullptr;
    GetLexerCountFn GetLexerCount = nullptr;
    GetLexerNameFn GetLexerName = nullptr;
    GetLexerStatusTextFn GetLexerStatusText = nullptr;
    LexFn Lex = nullptr;
    LexFn Fold = nullptr;
};

template <class F>
bool Find(HMODULE module, const char *name, F &out) {
    // Through void (*)(): the one cast between function types that says so.
    out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return Check(out != nullptr, std::string("GetProcAddress finds ") + name);
}

bool LoadDll(const std::string &path, Dll &dll) {
    dll.module = LoadLibraryA(path.c_str());
    if (!Check(dll.module != nullptr, "LoadLibrary " + path)) return false;
    bool all = Find(dll.module, "LexInit", dll.LexInit);
    all &= Find(dll.module, "LexUninit", dll.LexUninit);
    all &= Find(dll.module, "SetLexString", dll.SetLexString);
    all &= Find(dll.module, "YYLex", dll.YYLex);
    all &= Find(dll.module, "YYText", dll.YYText);
    all &= Find(dll.module, "YYLeng", dll.YYLeng);
    all &= Find(dll.module, "GetLexerCount", dll.GetLexerCount);
    all &= Find(dll.module, "GetLexerName", dll.GetLexerName);
    all &= Find(dll.module, "GetLexerStatusText", dll.GetLexerStatusText);
    all &= Find(dll.module, "Lex", dll.Lex);
    all &= Find(dll.module, "Fold", dll.Fold);
    // Hosts look names up plain; decorated forms must not be what is there.
    for (const char *decorated : {"Lex@28", "_Lex@28", "_Lex", "GetLexerName@12", "_LexInit"})
        Check(GetProcAddress(dll.module, decorated) == nullptr,
              std::string("no export named ") + decorated);
    return all;
}

// The names in the DLL's export table, read from its image in memory.
std::set<std::string> ExportedNames(HMODULE module) {
    const auto *base = reinterpret_cast<const unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (entry.VirtualAddress == 0) return names;
    const auto *exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + entry.VirtualAddress);
    const auto *name_rvas = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char *>(base + name_rvas[i]));
    return names;
}

// ---- The editor: a message-only window in front of a StandInEditor --------

LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto *editor = reinterpret_cast<StandInEditor *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The editor's messages lie above WM_USER; the system's own go on.
    if (editor != nullptr && message >= WM_USER) return editor->Receive(message, wparam, lparam);
    return DefWindowProcA(window, message, wparam, lparam);
}

class EditorWindow {
public:
    EditorWindow() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = EditorWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FormulaLexTestEditor";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "editor", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, wc.hInstance, nullptr);
    }
    ~EditorWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    EditorWindow(const EditorWindow &) = delete;
    EditorWindow &operator=(const EditorWindow &) = delete;

    HWND handle() const { return window_; }
    // The document the window's procedure answers for from now on.
    void Show(StandInEditor &editor) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&editor));
    }

private:
    HWND window_ = nullptr;
};

// ---- The checks -----------------------------------------------------------

// The probe must tell the conventions apart, or its verdicts on the DLL
// below would prove nothing: functions of this program with a known
// convention, and one that removes 8 bytes on either architecture.
extern "C" int __cdecl WeighCdecl(int a, int b, int c) { return a + 10 * b + 100 * c; }
extern "C" int __stdcall WeighStdcall(int a, int b, int c) { return a + 10 * b + 100 * c; }
extern "C" std::intptr_t __cdecl WeighSeven(std::intptr_t a, std::intptr_t b, std::intptr_t c,
                                            std::intptr_t d, std::intptr_t e, std::intptr_t f,
                                            std::intptr_t g) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g;
}
extern "C" int PopsEight();
#if defined(__i386__)
asm(".text\n.globl _PopsEight\n_PopsEight:\n    movl $42, %eax\n    ret $8\n");
#else
asm(".text\n.globl PopsEight\nPopsEight:\n    movl $42, %eax\n    ret $8\n");
#endif

void CheckTheProbe() {
    const ProbeResult cdecl_call =
        ProbeCall(reinterpret_cast<const void *>(&WeighCdecl), {1, 2, 3});
    Check(cdecl_call.popped == CdeclPops(3) && static_cast<int>(cdecl_call.value) == 321,
          "probe: cdecl");
    const ProbeResult std_call =
        ProbeCall(reinterpret_cast<const void *>(&WeighStdcall), {1, 2, 3});
    Check(std_call.popped == StdcallPops(3) && static_cast<int>(std_call.value) == 321,
          "probe: stdcall");
#if defined(__i386__)
    // On 32-bit Windows, taking a stdcall function for a cdecl one is caught.
    Check(std_call.popped != CdeclPops(3), "probe: a stdcall callee fails the cdecl expectation");
#endif
    const ProbeResult seven =
        ProbeCall(reinterpret_cast<const void *>(&WeighSeven), {1, 2, 3, 4, 5, 6, 7});
    Check(seven.popped == 0 && seven.value == 140, "probe: seven arguments");
    const ProbeResult eight = ProbeCall(reinterpret_cast<const void *>(&PopsEight), {1, 2});
    Check(eight.popped == 8 && static_cast<int>(eight.value) == 42,
          "probe: a callee that removes 8 bytes");
}

std::uintptr_t Arg(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }

// Every entry point once through the probe, with the stack the convention
// promises: the tokenizer's callees remove nothing, the editor's remove their
// arguments on 32-bit Windows.
void CheckConventions(const Dll &dll, EditorWindow &window) {
    std::set<std::string> probed;
    auto probe = [&probed](const char *name, const void *function,
                           std::initializer_list<std::uintptr_t> args, std::intptr_t expected) {
        probed.insert(name);
        const ProbeResult r = ProbeCall(function, args);
        Check(r.popped == expected, std::string(name) + ": callee removed " +
                                        std::to_string(r.popped) + " bytes, expected " +
                                        std::to_string(expected));
        return r.value;
    };
    auto fn = [](auto pointer) { return reinterpret_cast<const void *>(pointer); };

    void *h = reinterpret_cast<void *>(probe("LexInit", fn(dll.LexInit), {}, CdeclPops(0)));
    Check(h != nullptr, "LexInit gives a handle");
    probe("SetLexString", fn(dll.SetLexString), {Arg(h), Arg("A B")}, CdeclPops(2));
    Check(static_cast<int>(probe("YYLex", fn(dll.YYLex), {Arg(h)}, CdeclPops(1))) == TOKEN_NAME,
          "YYLex: A");
    const auto *text =
        reinterpret_cast<const char *>(probe("YYText", fn(dll.YYText), {Arg(h)}, CdeclPops(1)));
    Check(text != nullptr && std::strcmp(text, "A") == 0, "YYText: A");
    Check(static_cast<int>(probe("YYLeng", fn(dll.YYLeng), {Arg(h)}, CdeclPops(1))) == 1,
          "YYLeng: 1");
    probe("LexUninit", fn(dll.LexUninit), {Arg(h)}, CdeclPops(1));

    Check(static_cast<int>(probe("GetLexerCount", fn(dll.GetLexerCount), {}, StdcallPops(0))) == 1,
          "GetLexerCount: 1");
    char name[100] = {};
    Check(static_cast<int>(probe("GetLexerName", fn(dll.GetLexerName), {0, Arg(name), sizeof name},
                                 StdcallPops(3))) == 0 &&
              std::strcmp(name, "FORMULA") == 0,
          "GetLexerName: FORMULA");
    char status[16];
    std::memset(status, 'x', sizeof status);
    probe("GetLexerStatusText", fn(dll.GetLexerStatusText), {0, Arg(status), sizeof status},
          StdcallPops(3));
    Check(status[0] == '\0' &&
              std::string(status + 1, sizeof status - 1) == std::string(sizeof status - 1, 'x'),
          "GetLexerStatusText: the empty text while no Lex has failed");

    StandInEditor editor("ab+", 0x20);
    window.Show(editor);
    char *words[2] = {nullptr, nullptr};
    const std::uintptr_t hwnd = Arg(window.handle());
    probe("Lex", fn(dll.Lex), {0, 0, 3, 0, Arg(words), hwnd, 0}, StdcallPops(7));
    Check(editor.styles == std::vector<unsigned char>({0x21, 0x21, 0x28}),
          "Lex through the probe styles the range");
    const std::size_t messages = editor.log.size();
    probe("Fold", fn(dll.Fold), {0, 0, 3, 0, Arg(words), hwnd, 0}, StdcallPops(7));
    Check(editor.log.size() == messages, "Fold sends nothing");

    // The lexer-library protocol of Scintilla 5 editors: its entry points,
    // and the stdcall methods of the lexer object they create (on 32-bit
    // Windows the object is the first argument, on the stack).
    auto entry = [&dll](const char *name) {
        return reinterpret_cast<const void *>(GetProcAddress(dll.module, name));
    };
    const char *space = reinterpret_cast<const char *>(
        probe("GetNameSpace", entry("GetNameSpace"), {}, StdcallPops(0)));
    Check(space != nullptr && std::strcmp(space, "formulalex") == 0, "GetNameSpace: formulalex");
    probe("SetLibraryProperty", entry("SetLibraryProperty"), {Arg("key"), Arg("value")},
          StdcallPops(2));
    const char *names = reinterpret_cast<const char *>(
        probe("GetLibraryPropertyNames", entry("GetLibraryPropertyNames"), {}, StdcallPops(0)));
    Check(names != nullptr && *names == '\0', "GetLibraryPropertyNames: none");
    Check(probe("GetLexerFactory", entry("GetLexerFactory"), {1}, StdcallPops(1)) == 0,
          "GetLexerFactory: nothing for index 1");
    Check(probe("GetLexerFactory", entry("GetLexerFactory"), {0}, StdcallPops(1)) != 0,
          "GetLexerFactory: a factory for index 0");
    Check(probe("CreateLexer", entry("CreateLexer"), {Arg("python")}, StdcallPops(1)) == 0,
          "CreateLexer: no other lexer");
    void *lexer = reinterpret_cast<void *>(
        probe("CreateLexer", entry("CreateLexer"), {Arg("formula")}, StdcallPops(1)));
    Check(lexer != nullptr, "CreateLexer: formula");
    if (lexer != nullptr) {
        // Slots of the lexer object's table: Version 0, Release 1, GetName 25.
        auto method = [lexer](int slot) {
            return (*static_cast<const void *const *const *>(lexer))[slot];
        };
        auto check_method = [&](const char *what, int slot) {
            const ProbeResult r = ProbeCall(method(slot), {Arg(lexer)});
            Check(r.popped == StdcallPops(1),
                  std::string(what) + ": callee removed " + std::to_string(r.popped) + " bytes");
            return r.value;
        };
        Check(check_method("ILexer5::Version", 0) == 3, "ILexer5::Version is 3");
        const char *lexer_name =
            reinterpret_cast<const char *>(check_method("ILexer5::GetName", 25));
        Check(lexer_name != nullptr && std::strcmp(lexer_name, "FORMULA") == 0,
              "ILexer5::GetName: FORMULA");
        // The whole round trip an editor makes: word lists and a property
        // in, then Lex and Fold calling back into the host's document.
        auto *object = static_cast<formulalex::lexilla::ILexer5 *>(lexer);
        object->WordListSet(0, "ma");
        object->PropertySet("fold", "1");
        TestDocument document("MA;{a\nb}");
        object->Lex(0, document.Length(), 0, &document);
        object->Fold(0, document.Length(), 0, &document);
        Check(document.styles == std::string({TOKEN_KEYWORD1, TOKEN_KEYWORD1, TOKEN_OPERATOR,
                                              TOKEN_COMMENT, TOKEN_COMMENT, TOKEN_COMMENT,
                                              TOKEN_COMMENT, TOKEN_COMMENT_END}) &&
                  !document.out_of_range && document.error_status == 0,
              "ILexer5::Lex through the DLL styles the document");
        Check(document.levels.size() == 2 &&
                  document.levels[0] == (formulalex::lexilla::SC_FOLDLEVELBASE |
                                         formulalex::lexilla::SC_FOLDLEVELHEADERFLAG) &&
                  document.levels[1] == formulalex::lexilla::SC_FOLDLEVELBASE + 1,
              "ILexer5::Fold through the DLL folds the comment");
        check_method("ILexer5::Release", 1);
    }

    // The scanner API: cdecl, like the tokenizer's entry points.
    void *scanner = reinterpret_cast<void *>(
        probe("formulalex_create", entry("formulalex_create"), {}, CdeclPops(0)));
    Check(scanner != nullptr, "formulalex_create gives a handle");
    Check(probe("formulalex_set_keywords", entry("formulalex_set_keywords"),
                {Arg(scanner), 0, Arg("ma"), FORMULALEX_WORDS_UPPER_CASED}, CdeclPops(4)) == 0,
          "formulalex_set_keywords: 0");
    static const char counted[] = "MA\0{x";
    Check(probe("formulalex_set_text", entry("formulalex_set_text"),
                {Arg(scanner), Arg(counted), 5}, CdeclPops(3)) == 0,
          "formulalex_set_text: 0");
    Check(probe("formulalex_begin", entry("formulalex_begin"), {Arg(scanner), FORMULALEX_INITIAL},
                CdeclPops(2)) == 0,
          "formulalex_begin: 0");
    std::vector<std::string> spans;
    for (int i = 0; i < 5; ++i) {
        std::size_t offset = 99, length = 99;
        const int code =
            static_cast<int>(probe("formulalex_next", entry("formulalex_next"),
                                   {Arg(scanner), Arg(&offset), Arg(&length)}, CdeclPops(3)));
        spans.push_back(std::to_string(code) + "@" + std::to_string(offset) + "+" +
                        std::to_string(length));
    }
    Check(spans == std::vector<std::string>({"2@0+2", "17@2+1", "9@3+1", "9@4+1", "0@5+0"}),
          "formulalex_next: the counted text's tokens, its NUL one of them");
    // The same text again, in batches: two tokens, then the other two, then none.
    Check(probe("formulalex_set_text", entry("formulalex_set_text"),
                {Arg(scanner), Arg(counted), 5}, CdeclPops(3)) == 0,
          "formulalex_set_text again: 0");
    std::vector<std::string> batched;
    for (std::size_t capacity : {2, 8, 8}) {
        unsigned char codes[8] = {};
        std::size_t offsets[8] = {}, lengths[8] = {};
        const std::size_t n = static_cast<std::size_t>(
            probe("formulalex_next_tokens", entry("formulalex_next_tokens"),
                  {Arg(scanner), Arg(codes), Arg(offsets), Arg(lengths), capacity}, CdeclPops(5)));
        batched.push_back(std::to_string(n));
        for (std::size_t i = 0; i < n && i < 8; ++i)
            batched.push_back(std::to_string(codes[i]) + "@" + std::to_string(offsets[i]) + "+" +
                              std::to_string(lengths[i]));
    }
    Check(batched == std::vector<std::string>({"2", "2@0+2", "17@2+1", "2", "9@3+1", "9@4+1", "0"}),
          "formulalex_next_tokens: the same tokens in batches, then 0");
    Check(probe("formulalex_error", entry("formulalex_error"), {Arg(scanner)}, CdeclPops(1)) == 0,
          "formulalex_error: none");
    Check(probe("formulalex_current_condition", entry("formulalex_current_condition"),
                {Arg(scanner)}, CdeclPops(1)) == FORMULALEX_IN_COMMENT,
          "formulalex_current_condition: the text ended inside its comment");
    formulalex_place place{};
    Check(probe("formulalex_locate", entry("formulalex_locate"),
                {Arg(scanner), 4, FORMULALEX_UTF8, Arg(&place)}, CdeclPops(4)) == 0 &&
              place.line == 1 && place.char_column == 5 && place.byte_column == 5,
          "formulalex_locate: line 1, column 5");
    probe("formulalex_reset", entry("formulalex_reset"), {Arg(scanner)}, CdeclPops(1));
    probe("formulalex_destroy", entry("formulalex_destroy"), {Arg(scanner)}, CdeclPops(1));

    // The token table's names and styles, cdecl.
    const char *token_name = reinterpret_cast<const char *>(probe(
        "formulalex_token_name", entry("formulalex_token_name"), {TOKEN_KEYWORD1}, CdeclPops(1)));
    Check(token_name != nullptr && std::strcmp(token_name, "TOKEN_KEYWORD1") == 0,
          "formulalex_token_name: TOKEN_KEYWORD1");
    const auto *style = reinterpret_cast<const formulalex_style *>(probe(
        "formulalex_token_style", entry("formulalex_token_style"), {TOKEN_COMMENT}, CdeclPops(1)));
    Check(style != nullptr && style->code == TOKEN_COMMENT &&
              std::strcmp(style->css_class, "fl-comment") == 0 &&
              std::strcmp(style->semantic_type, "comment") == 0,
          "formulalex_token_style: the comment's row");

    // The encodings, cdecl: a GBK text read as such.
    static const char gbk[] = "A\xD6\xD0";
    std::size_t first_invalid = 0;
    Check(probe("formulalex_guess_encoding", entry("formulalex_guess_encoding"),
                {Arg(gbk), 3, Arg(&first_invalid)}, CdeclPops(3)) == FORMULALEX_GBK &&
              first_invalid == 1,
          "formulalex_guess_encoding: GBK, from byte 1");
    unsigned long code_point = 0;
    Check(probe("formulalex_decode", entry("formulalex_decode"),
                {Arg(gbk + 1), 2, FORMULALEX_GBK, Arg(&code_point)}, CdeclPops(4)) == 2 &&
              code_point == 0x4E2D,
          "formulalex_decode: U+4E2D from two GBK bytes");
    char encoded[4] = {};
    Check(probe("formulalex_encode", entry("formulalex_encode"),
                {0x4E2D, FORMULALEX_GBK, Arg(encoded)}, CdeclPops(3)) == 2 &&
              std::memcmp(encoded, gbk + 1, 2) == 0,
          "formulalex_encode: U+4E2D to its GBK bytes");
    char readable[16] = {};
    std::size_t written = 0;
    Check(
        probe("formulalex_readable_char", entry("formulalex_readable_char"),
              {Arg("\x01"), 1, FORMULALEX_UTF8, Arg(readable), Arg(&written)}, CdeclPops(5)) == 1 &&
            std::string(readable, written) == "\\x01",
        "formulalex_readable_char: \\x01");

    // The problem finder, cdecl: a GBK text's guess note and its invalid token.
    static const char faulty[] = "\xD6\xD0@";
    void *problems = reinterpret_cast<void *>(
        probe("formulalex_check", entry("formulalex_check"),
              {Arg(faulty), 3, FORMULALEX_ENCODING_GUESS, FORMULALEX_INITIAL}, CdeclPops(4)));
    Check(problems != nullptr, "formulalex_check gives a result");
    Check(probe("formulalex_problem_count", entry("formulalex_problem_count"), {Arg(problems)},
                CdeclPops(1)) == 2,
          "formulalex_problem_count: 2");
    const auto *second = reinterpret_cast<const formulalex_problem *>(probe(
        "formulalex_problem_at", entry("formulalex_problem_at"), {Arg(problems), 1}, CdeclPops(2)));
    Check(second != nullptr && second->kind == FORMULALEX_PROBLEM_INVALID_TOKEN &&
              second->offset == 2 && second->char_column == 2 &&
              std::strcmp(second->message, "invalid token \"@\"") == 0,
          "formulalex_problem_at: the invalid token after the guess note");
    Check(probe("formulalex_problems_encoding", entry("formulalex_problems_encoding"),
                {Arg(problems)}, CdeclPops(1)) == FORMULALEX_GBK,
          "formulalex_problems_encoding: GBK");
    Check(probe("formulalex_problems_error", entry("formulalex_problems_error"), {Arg(problems)},
                CdeclPops(1)) == 0,
          "formulalex_problems_error: none");
    const char *kind_name = reinterpret_cast<const char *>(
        probe("formulalex_problem_kind_name", entry("formulalex_problem_kind_name"),
              {FORMULALEX_PROBLEM_NOT_UTF8}, CdeclPops(1)));
    Check(kind_name != nullptr && std::strcmp(kind_name, "not-utf8") == 0,
          "formulalex_problem_kind_name: not-utf8");
    probe("formulalex_problems_free", entry("formulalex_problems_free"), {Arg(problems)},
          CdeclPops(1));

    // The version, cdecl like the scanner API: that of the header this
    // program was built with.
    const char *version = reinterpret_cast<const char *>(
        probe("formulalex_version", entry("formulalex_version"), {}, CdeclPops(0)));
    Check(version != nullptr && std::strcmp(version, FORMULALEX_VERSION) == 0,
          std::string("formulalex_version: ") + (version != nullptr ? version : "null"));

    // The export table holds just the entry points checked above: one added
    // to the DLL must get its own check here.
    auto join = [](const std::set<std::string> &names) {
        std::string out;
        for (const std::string &name : names) out += " " + name;
        return out;
    };
    const std::set<std::string> exported = ExportedNames(dll.module);
    Check(exported == probed, "export table:" + join(exported) + "; checked:" + join(probed));
}

void CheckLexerName(const Dll &dll) {
    Check(dll.GetLexerCount() == 1, "one lexer");
    char big[100];
    std::memset(big, 'x', sizeof big);
    Check(dll.GetLexerName(0, big, 100) == 0 && std::strcmp(big, "FORMULA") == 0 && big[8] == 'x',
          "GetLexerName, 100 bytes: FORMULA and its NUL, nothing after");
    char exact[8];
    Check(
        dll.GetLexerName(3, exact, 8) == 0 && std::string(exact, 8) == std::string("FORMULA\0", 8),
        "GetLexerName, 8 bytes: exactly fits, whatever the index");
    char small[7];
    std::memset(small, 'x', sizeof small);
    Check(dll.GetLexerName(0, small, 7) != 0 && small[0] == '\0' &&
              std::string(small + 1, 6) == "xxxxxx",
          "GetLexerName, 7 bytes: left empty, not truncated");
    Check(dll.GetLexerName(0, nullptr, 100) != 0, "GetLexerName with no buffer");
}

void CheckNullHandles(const Dll &dll, EditorWindow &window) {
    dll.LexUninit(nullptr);
    dll.SetLexString(nullptr, "abc");
    Check(dll.YYLex(nullptr) == TOKEN_END, "YYLex(null): TOKEN_END");
    Check(dll.YYText(nullptr) == nullptr, "YYText(null): null");
    Check(dll.YYLeng(nullptr) == 0, "YYLeng(null): 0");
    void *h = dll.LexInit();
    dll.SetLexString(h, nullptr);
    Check(dll.YYLex(h) == TOKEN_END, "a null text is the empty text");
    dll.LexUninit(h);

    // No window: SendMessageA answers nothing, the range stays unfilled.
    char *words[2] = {nullptr, nullptr};
    dll.Lex(0, 0, 5, 0, words, nullptr, nullptr);
    dll.Lex(0, 0, 5, 0, nullptr, nullptr, nullptr);
    StandInEditor editor("abc", 4);
    window.Show(editor);
    dll.Lex(0, 0, 0, 0, words, window.handle(), nullptr);
    dll.Lex(0, 0, -3, 0, words, window.handle(), nullptr);
    Check(editor.log.empty(), "Lex with length 0 or less sends no message");
}

// Lengths past what the DLL's strings can hold (on 32-bit Windows a quarter
// of the address space and more) are memory that cannot be had: each call
// fails as out of memory would, and the host goes on.
void CheckHugeLengths(const Dll &dll, EditorWindow &window) {
    auto set_text = reinterpret_cast<int(__cdecl *)(void *, const char *, std::size_t)>(
        reinterpret_cast<void (*)()>(GetProcAddress(dll.module, "formulalex_set_text")));
    auto create = reinterpret_cast<void *(__cdecl *)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(dll.module, "formulalex_create")));
    auto destroy = reinterpret_cast<void(__cdecl *)(void *)>(
        reinterpret_cast<void (*)()>(GetProcAddress(dll.module, "formulalex_destroy")));
    if (!Check(set_text != nullptr && create != nullptr && destroy != nullptr,
               "the scanner API's entry points"))
        return;
    void *scanner = create();
    // (A quarter of the address space passes for memory that can be had on
    // a 64-bit host, which would then read that much of the text: there it
    // is no length past what a string holds.)
    std::vector<std::size_t> lengths = {SIZE_MAX, SIZE_MAX / 2};
    if (sizeof(void *) == 4) lengths.push_back(0x3FFFFFFF);
    for (const std::size_t length : lengths)
        Check(set_text(scanner, "abc", length) == -1,
              "formulalex_set_text of " + std::to_string(length) + " bytes: -1");
    destroy(scanner);

    StandInEditor editor("MA;", 0x1F);
    window.Show(editor);
    char *words[2] = {nullptr, nullptr};
    for (const int length : {0x3FFFFFFF, 0x7FFFFFFF}) {
        dll.Lex(0, 0, length, 0, words, window.handle(), nullptr);
        char status[64] = {};
        dll.GetLexerStatusText(0, status, sizeof status);
        // Where the memory could be had after all (a 64-bit host), the
        // document is styled up to the NUL after its end instead.
        Check(std::strcmp(status, "out of dynamic memory in Lex()") == 0 ||
                  (sizeof(void *) == 8 && editor.styles[0] == TOKEN_NAME),
              "Lex of " + std::to_string(length) + " bytes: " + status);
    }

    // A text of a GiB that the host holds: its copy cannot be had on a
    // 32-bit host, and the scan ends without a token.
    if (sizeof(void *) == 4) {
        const std::size_t size = std::size_t{1} << 30;
        auto *text = static_cast<char *>(
            VirtualAlloc(nullptr, size + 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (Check(text != nullptr, "a GiB for the host's text")) {
            std::memset(text, 'A', size);
            text[size] = '\0';
            void *h = dll.LexInit();
            dll.SetLexString(h, text);
            Check(dll.YYLex(h) == TOKEN_END && dll.YYLeng(h) == 0,
                  "SetLexString of a GiB: the scan ends, out of memory");
            dll.LexUninit(h);
            VirtualFree(text, 0, MEM_RELEASE);
        }
    }
}

void CheckMessageSequence(const Dll &dll, EditorWindow &window) {
    constexpr unsigned kRange = 2162, kStart = 2032, kSet = 2033;
    StandInEditor editor("xxxa+b");
    window.Show(editor);
    char *words[2] = {nullptr, nullptr};
    dll.Lex(0, 3, 3, 0, words, window.handle(), nullptr);
    const std::vector<StandInEditor::Message> expected = {
        {kRange, 0, 3, 6},         {kStart, 3, 31}, {kSet, 1, TOKEN_NAME}, {kStart, 4, 31},
        {kSet, 1, TOKEN_OPERATOR}, {kStart, 5, 31}, {kSet, 1, TOKEN_NAME},
    };
    Check(editor.log == expected, "exact message sequence for a+b at position 3");
    Check(editor.styles == std::vector<unsigned char>({0, 0, 0, 1, 8, 1}),
          "styles of a+b at position 3");
}

void CheckResume(const Dll &dll, EditorWindow &window) {
    for (int style : {9, 12, 0, 10, 13, 14, 31, -1}) {
        StandInEditor editor(kResumeText);
        window.Show(editor);
        char *words[2] = {nullptr, nullptr};
        dll.Lex(0, 0, 6, style, words, window.handle(), nullptr);
        Check(editor.styles == StylesOf(ResumedTokens(style)),
              "resuming from initial style " + std::to_string(style));
    }
}

// Every case of the shared tables through Lex, as a range that starts three
// bytes into the document (those three keep their style), with the start
// condition reached through the initial style and the case's keyword lists.
void CheckLexCases(const Dll &dll, EditorWindow &window) {
    const std::string before = "\x01\x02\x03";
    for (const auto *table : {&GrammarCases(), &KeywordCases()}) {
        for (const ScanCase &c : *table) {
            StandInEditor editor(before + c.input, 0x1F);
            window.Show(editor);
            char *words[2] = {const_cast<char *>(c.words0), const_cast<char *>(c.words1)};
            dll.Lex(0, static_cast<unsigned>(before.size()), static_cast<int>(c.input.size()),
                    InitStyleFor(c.start), words, window.handle(), nullptr);
            std::vector<unsigned char> expected(before.size(), 0x1F);
            const std::vector<unsigned char> styled = StylesOf(c.expected);
            expected.insert(expected.end(), styled.begin(), styled.end());
            expected.resize(editor.document.size(), 0x1F);  // bytes from a NUL on stay unstyled
            Check(editor.styles == expected && !editor.out_of_range, std::string("Lex: ") + c.name);
        }
    }
}

// The cases that start in INITIAL with no keyword lists, through the
// tokenizer entry points.
void CheckTokenizerCases(const Dll &dll) {
    int run = 0;
    for (const auto *table : {&GrammarCases(), &KeywordCases(), &MarkCases()}) {
        for (const ScanCase &c : *table) {
            if (c.start != kInitial || c.words0 != nullptr || c.words1 != nullptr) continue;
            void *h = dll.LexInit();
            dll.SetLexString(h, c.input.c_str());
            std::vector<Tok> got;
            for (int code; got.size() < 100000 && (code = dll.YYLex(h)) != TOKEN_END;)
                got.push_back(
                    {code, std::string(dll.YYText(h), static_cast<std::size_t>(dll.YYLeng(h)))});
            dll.LexUninit(h);
            bool same = got.size() == c.expected.size();
            for (std::size_t i = 0; same && i < got.size(); ++i)
                same = got[i].code == c.expected[i].code && got[i].text == c.expected[i].text;
            Check(same, std::string("tokenizer: ") + c.name);
            ++run;
        }
    }
    Check(run > 50, "tokenizer: the tables hold INITIAL cases (" + std::to_string(run) + ")");
}

// Long bodies, where the DLL skips through a comment, a string and a line
// comment sixteen bytes at a time: every length around a block's size, the
// closing byte at every position of a block, a body left open at the end.
void CheckLongBodies(const Dll &dll) {
    struct Body {
        const char *open, *close;
        int body_code, close_code;
    };
    const Body bodies[] = {{"{", "}", TOKEN_COMMENT, TOKEN_COMMENT_END},
                           {"'", "'", TOKEN_STRING, TOKEN_STRING_END},
                           {"//", "\n", TOKEN_COMMENT, TOKEN_NEWLINE}};
    int wrong = 0;
    for (const Body &b : bodies) {
        for (std::size_t length : {1, 15, 16, 17, 31, 32, 33, 1000, 100000}) {
            for (const bool closed : {true, false}) {
                const std::string body(length, 'x');
                const std::string text = b.open + body + (closed ? b.close : "");
                void *h = dll.LexInit();
                dll.SetLexString(h, text.c_str());
                std::vector<Tok> got;
                for (int code; got.size() < 10 && (code = dll.YYLex(h)) != TOKEN_END;)
                    got.push_back({code, std::string(dll.YYText(h),
                                                     static_cast<std::size_t>(dll.YYLeng(h)))});
                dll.LexUninit(h);
                // A line comment is one token with its opening slashes.
                std::vector<Tok> want;
                if (b.body_code == TOKEN_COMMENT && std::string(b.open) == "//") {
                    want.push_back({TOKEN_COMMENT, b.open + body});
                } else {
                    want.push_back({b.body_code, b.open});
                    want.push_back({b.body_code, body});
                }
                if (closed) want.push_back({b.close_code, b.close});
                bool same = got.size() == want.size();
                for (std::size_t i = 0; same && i < got.size(); ++i)
                    same = got[i].code == want[i].code && got[i].text == want[i].text;
                wrong += same ? 0 : 1;
            }
        }
    }
    Check(wrong == 0, "tokenizer: long comment and string bodies, closed and open (" +
                          std::to_string(wrong) + " wrong)");
}

}  // namespace

// Lex on a thread of its own, with the DLL unloaded before that thread
// ends, by the thread itself or by another: the thread's end must find
// nothing of the DLL's left to run (its keyword cache went with the DLL).
struct UnloadRun {
    HMODULE module = nullptr;
    bool freed_by_the_thread = false;
    HANDLE lexed = nullptr, freed = nullptr;
    bool styled = false;
};

DWORD WINAPI LexThenEnd(void *argument) {
    auto &run = *static_cast<UnloadRun *>(argument);
    {
        EditorWindow window;
        StandInEditor editor("MA C");
        window.Show(editor);
        auto lex = reinterpret_cast<LexFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(run.module, "Lex")));
        char list[] = "MA";
        char *words[2] = {list, nullptr};
        if (lex != nullptr) lex(0, 0, 4, 0, words, window.handle(), nullptr);
        run.styled = editor.styles[0] == TOKEN_KEYWORD1;
    }
    if (run.freed_by_the_thread) FreeLibrary(run.module);
    SetEvent(run.lexed);
    if (!run.freed_by_the_thread) WaitForSingleObject(run.freed, INFINITE);
    return 0;
}

void CheckUnloadBeforeThreadsEnd(const std::string &path, HMODULE loaded) {
    FreeLibrary(loaded);
    for (const bool by_the_thread : {true, false}) {
        const std::string how = by_the_thread ? "by the thread" : "by another thread";
        UnloadRun run;
        run.freed_by_the_thread = by_the_thread;
        run.module = LoadLibraryA(path.c_str());
        run.lexed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        run.freed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!Check(run.module != nullptr, "LoadLibrary again")) return;
        HANDLE thread = CreateThread(nullptr, 0, LexThenEnd, &run, 0, nullptr);
        WaitForSingleObject(run.lexed, INFINITE);
        if (!by_the_thread) FreeLibrary(run.module);
        Check(GetModuleHandleA(path.c_str()) == nullptr, "the DLL unloaded " + how);
        SetEvent(run.freed);
        Check(WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0,
              "the thread that called Lex ends, the DLL unloaded " + how);
        Check(run.styled, "Lex styled on its thread, the DLL unloaded after " + how);
        CloseHandle(thread);
        CloseHandle(run.lexed);
        CloseHandle(run.freed);
    }
}

int main(int argc, char **argv) {
    const std::string path = argc > 1 ? argv[1] : host_checks::DllBesideThisProgram();
    std::printf("formulalex.dll host test (%d-bit): %s\n", static_cast<int>(8 * sizeof(void *)),
                path.c_str());
    CheckTheProbe();
    Dll dll;
    EditorWindow window;
    if (LoadDll(path, dll) && Check(window.handle() != nullptr, "CreateWindowEx(HWND_MESSAGE)")) {
        CheckConventions(dll, window);
        CheckLexerName(dll);
        CheckNullHandles(dll, window);
        CheckHugeLengths(dll, window);
        CheckMessageSequence(dll, window);
        CheckResume(dll, window);
        CheckLexCases(dll, window);
        CheckTokenizerCases(dll);
        CheckLongBodies(dll);
        CheckUnloadBeforeThreadsEnd(path, dll.module);
    }
    return host_checks::Summary();
}
