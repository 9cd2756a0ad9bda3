/* SPDX-License-Identifier: MIT */
/*
 * formulalex: tokenizer and editor lexer for indicator formulas.
 *
 * The public C interface of the library: the token codes and every exported
 * entry point.  Usable from C (C89 on) and C++.  Hosts on Windows usually
 * look the entry points up by name with GetProcAddress; the calling
 * conventions below are the ones those lookups must use on 32-bit Windows.
 *
 * Every name this header declares begins with formulalex_ or FORMULALEX_,
 * except the entry points of the editor protocols (Lex, YYLex, ...) and the
 * protocol's short token names (TOKEN_NAME, ...).  A host whose own names
 * clash with the short ones defines FORMULALEX_NO_SHORT_NAMES before it
 * includes this header and uses the prefixed ones (FORMULALEX_TOKEN_NAME).
 */
#ifndef FORMULALEX_H
#define FORMULALEX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define FORMULALEX_CDECL __cdecl
#define FORMULALEX_STDCALL __stdcall
#else
#define FORMULALEX_CDECL
#define FORMULALEX_STDCALL
#endif

/* Symbols are exported by a module-definition file on Windows and by
   visibility on other platforms; everything else in the library is hidden. */
#if defined(FORMULALEX_BUILDING) && !defined(_WIN32)
#define FORMULALEX_API __attribute__((visibility("default")))
#else
#define FORMULALEX_API
#endif

/* Functions defined here: C89 has no inline, which GCC and clang then
   spell __inline__ and Microsoft's compiler __inline. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define FORMULALEX_INLINE static inline
#elif defined(__GNUC__)
#define FORMULALEX_INLINE static __inline__
#elif defined(_MSC_VER)
#define FORMULALEX_INLINE static __inline
#else
#define FORMULALEX_INLINE static
#endif

/* ---- Version (cdecl) --------------------------------------------------
 *
 * FORMULALEX_VERSION is the version of this header, formulalex_version()
 * that of the library loaded, both "MAJOR.MINOR.PATCH" (such as "1.0.0"):
 * a host compares them to learn whether it runs on the library it was built
 * for.  The text has static storage and is never null.  On Windows the
 * DLL's version resource holds the same version (VERSIONINFO: the file and
 * product versions).
 */
#define FORMULALEX_VERSION "1.0.0"
FORMULALEX_API const char *FORMULALEX_CDECL formulalex_version(void);

/* The token table: every token code with what describes it, one row per
 * code in code order.  Everything per token comes from these rows: the
 * codes, their names, and the styles an editor shows.  Columns:
 *   code name, value,
 *   style name (for editors that name their styles),
 *   style tags (the standard tags of Scintilla 5 editors),
 *   description,
 *   class (a short lower-case word, for style sheets and the like).
 * YYLex returns the codes, and the editor lexers use them unchanged as style
 * numbers (they all fit the style mask 31). */
#define FORMULALEX_TOKEN_TABLE(ROW)                                                                \
    ROW(TOKEN_END, 0, "SCE_FORMULA_DEFAULT", "default", "Default: text not yet styled", "end")     \
    ROW(TOKEN_NAME, 1, "SCE_FORMULA_NAME", "identifier", "Name found in neither keyword list",     \
        "name")                                                                                    \
    ROW(TOKEN_KEYWORD1, 2, "SCE_FORMULA_KEYWORD1", "keyword",                                      \
        "Name found in the first keyword list", "keyword1")                                        \
    ROW(TOKEN_COLOR, 3, "SCE_FORMULA_COLOR", "literal", "Colour word such as COLORRED", "color")   \
    ROW(TOKEN_RGB_COLOR, 4, "SCE_FORMULA_RGB_COLOR", "literal numeric",                            \
        "Colour by value: COLOR and six hex digits", "rgb-color")                                  \
    ROW(TOKEN_LINE_THICK, 5, "SCE_FORMULA_LINE_THICK", "keyword",                                  \
        "Line thickness LINETHICK1 to LINETHICK9", "line-thick")                                   \
    ROW(TOKEN_DRAW_STYLE, 6, "SCE_FORMULA_DRAW_STYLE", "keyword",                                  \
        "Drawing-style word such as STICK", "draw-style")                                          \
    ROW(TOKEN_NUMBER, 7, "SCE_FORMULA_NUMBER", "literal numeric",                                  \
        "Number: integer, decimal or hexadecimal", "number")                                       \
    ROW(TOKEN_OPERATOR, 8, "SCE_FORMULA_OPERATOR", "operator", "Operator or punctuation mark",     \
        "operator")                                                                                \
    ROW(TOKEN_COMMENT, 9, "SCE_FORMULA_COMMENT", "comment",                                        \
        "Brace comment up to its closing brace, or line comment", "comment")                       \
    ROW(TOKEN_COMMENT_END, 10, "SCE_FORMULA_COMMENT_END", "comment",                               \
        "Closing brace of a brace comment", "comment-end")                                         \
    ROW(TOKEN_KEYWORD2, 11, "SCE_FORMULA_KEYWORD2", "keyword",                                     \
        "Name found only in the second keyword list, DRAWTEXT, and the marks $ # ##", "keyword2")  \
    ROW(TOKEN_STRING, 12, "SCE_FORMULA_STRING", "literal string",                                  \
        "Opening quote and text of a string", "string")                                            \
    ROW(TOKEN_STRING_END, 13, "SCE_FORMULA_STRING_END", "literal string",                          \
        "Quote that closes a string", "string-end")                                                \
    ROW(TOKEN_STRING_EOL, 14, "SCE_FORMULA_STRING_EOL", "error literal string",                    \
        "Line feed ending an unclosed string", "string-eol")                                       \
    ROW(TOKEN_SPACE, 15, "SCE_FORMULA_SPACE", "default", "Space, tab or carriage return", "space") \
    ROW(TOKEN_NEWLINE, 16, "SCE_FORMULA_NEWLINE", "default", "Line feed", "newline")               \
    ROW(TOKEN_INVALID, 17, "SCE_FORMULA_INVALID", "error",                                         \
        "Malformed number, or a byte that begins no token", "invalid")

/* Each code has two names: the prefixed one (FORMULALEX_TOKEN_NAME) and the
 * protocol's short one (TOKEN_NAME), which FORMULALEX_NO_SHORT_NAMES leaves
 * out.  The last enumerator only closes the list (C89 allows no comma after
 * the last one); it is no token code. */
#define FORMULALEX_TOKEN_COUNT 18
#ifdef FORMULALEX_NO_SHORT_NAMES
#define FORMULALEX_TOKEN_ENUM_ROW_(name, code, style, tags, description, class_) \
    FORMULALEX_##name = (code),
#else
#define FORMULALEX_TOKEN_ENUM_ROW_(name, code, style, tags, description, class_) \
    FORMULALEX_##name = (code), name = (code), /* NOLINT(bugprone-macro-parentheses) */
#endif
enum formulalex_token {
    FORMULALEX_TOKEN_TABLE(FORMULALEX_TOKEN_ENUM_ROW_) FORMULALEX_TOKEN_CODES_END_ =
        FORMULALEX_TOKEN_COUNT
};
#undef FORMULALEX_TOKEN_ENUM_ROW_

/* The rows of the token table as data, indexed by code. */
struct formulalex_token_info {
    int code;
    const char *name;        /* "TOKEN_NAME" */
    const char *style;       /* "SCE_FORMULA_NAME" */
    const char *tags;        /* "identifier" */
    const char *description; /* "Name found in neither keyword list" */
    const char *class_name;  /* "name" */
};
#define FORMULALEX_TOKEN_INFO_ROW_(name, code, style, tags, description, class_) \
    {code, #name, style, tags, description, class_},
static const struct formulalex_token_info formulalex_tokens[FORMULALEX_TOKEN_COUNT] = {
    FORMULALEX_TOKEN_TABLE(FORMULALEX_TOKEN_INFO_ROW_)};
#undef FORMULALEX_TOKEN_INFO_ROW_

/* The row of a token code; that of TOKEN_INVALID for any other value. */
FORMULALEX_INLINE const struct formulalex_token_info *formulalex_token_row(int code) {
    return formulalex_tokens +
           (code >= 0 && code < FORMULALEX_TOKEN_COUNT ? code : FORMULALEX_TOKEN_INVALID);
}

/* The name of a token code, such as "TOKEN_NAME"; "?" for any other value. */
FORMULALEX_INLINE const char *formulalex_token_name(int code) {
    return code >= 0 && code < FORMULALEX_TOKEN_COUNT ? formulalex_tokens[code].name : "?";
}

/* ---- Tokenizer entry points (cdecl) ----------------------------------
 *
 *   void *h = LexInit();
 *   SetLexString(h, "MA5:=MA(CLOSE,5);");
 *   int code;
 *   while ((code = YYLex(h)) != TOKEN_END)
 *       use(code, YYText(h), YYLeng(h));
 *   LexUninit(h);
 *
 * A handle scans one text.  SetLexString copies the text (the caller may
 * free it at once); scanning ends at its first NUL byte.  A SetLexString in
 * mid-scan goes behind the part of the text not yet scanned, so the scan
 * continues into the new text.  But once the scan has reached the end of
 * the text it holds, a new text is ignored, even before YYLex answers
 * TOKEN_END.  A token is known to end only when the byte after it has been
 * seen, so that is so as soon as a token ends at the end of the text: after
 * the "A" of the text "A" a new text is ignored, while after the "A" of
 * "A B" it continues " B".  Scan another text with a new handle.
 *
 * YYText points into the scanner's copy of the text and is NUL-terminated;
 * it stays valid until the next YYLex or LexUninit on the same handle (a
 * SetLexString in between leaves it as it is).  Before the first YYLex it
 * is null and YYLeng 0; after TOKEN_END it is the empty text and YYLeng 1.
 * A null handle is harmless everywhere: LexUninit and SetLexString do
 * nothing, YYLex answers TOKEN_END, YYText null and YYLeng 0.  A null text
 * is the empty text.
 *
 * Threads: a handle is used by one thread at a time.  Separate handles, Lex
 * calls and lexer objects share nothing but constant tables, and may run on
 * any threads at the same time.
 *
 * Failures.  No entry point of this library ends the process or lets a C++
 * exception out; malformed text is never an error (it becomes TOKEN_INVALID
 * tokens).  A scan fails only when memory cannot be had for the copy of the
 * text (which is scanned where it lies, whatever the length of a token) or
 * a token is longer than a 32-bit length can give (2^31 - 3 bytes).  Such a
 * failure ends that scan alone: YYLex answers TOKEN_END from then on, with
 * YYText the empty text and YYLeng 0, and the memory of the scan is given
 * back.  Lex then leaves the rest of its range unstyled, and
 * GetLexerStatusText hands back the message; a lexer object reports to the
 * document through SetErrorStatus and leaves the rest of the range as it
 * was.
 */
FORMULALEX_API void *FORMULALEX_CDECL LexInit(void);
FORMULALEX_API void FORMULALEX_CDECL LexUninit(void *handle);
FORMULALEX_API void FORMULALEX_CDECL SetLexString(void *handle, const char *text);
FORMULALEX_API int FORMULALEX_CDECL YYLex(void *handle);
FORMULALEX_API const char *FORMULALEX_CDECL YYText(void *handle);
FORMULALEX_API int FORMULALEX_CDECL YYLeng(void *handle);

/* ---- Scanner API (cdecl) ---------------------------------------------
 *
 * For programs that hold a whole text, with keyword lists and start
 * conditions of their own choosing:
 *
 *   formulalex_scanner *s = formulalex_create();
 *   formulalex_set_keywords(s, 0, "ma ema ref", FORMULALEX_WORDS_UPPER_CASED);
 *   formulalex_set_text(s, text, length);
 *   size_t offset, length;
 *   int code;
 *   while ((code = formulalex_next(s, &offset, &length)) != TOKEN_END)
 *       use(code, text + offset, length);
 *   if (formulalex_error(s) != NULL) report(formulalex_error(s));
 *   formulalex_destroy(s);
 *
 * formulalex_create   a scanner; null when memory runs out.
 * formulalex_destroy  frees it; null is allowed.
 * formulalex_set_text copies `length` bytes of `text` (which may hold NUL
 *                     bytes: each is a one-byte TOKEN_INVALID token, and
 *                     scanning goes on after it in the start condition it
 *                     was reached in) and starts over at its first byte in
 *                     FORMULALEX_INITIAL.  The keyword lists stay.
 * formulalex_set_keywords  loads keyword set 0 (TOKEN_KEYWORD1) or 1
 *                     (TOKEN_KEYWORD2) from a word list: with
 *                     FORMULALEX_WORDS_UPPER_CASED the words are separated by
 *                     any blanks and match names in any case; with
 *                     FORMULALEX_WORDS_AS_WRITTEN they are separated by
 *                     single spaces and kept as written, so only upper-case
 *                     words match (as the Lex entry point takes an editor's
 *                     lists).  A null list empties the set.
 * formulalex_begin    the next token is scanned in `condition`.
 * formulalex_reset    forgets the text, the position, the start condition
 *                     and any error; the keyword lists stay.
 * formulalex_next     the next token's code, with its offset in the text and
 *                     its length in bytes (either pointer may be null).  The
 *                     tokens tile the text: each begins where the one before
 *                     ended.  At the end: TOKEN_END, the text's length and 0,
 *                     on every call.
 * formulalex_next_tokens  the next tokens, up to `capacity` of them, at once:
 *                     for the i-th, codes[i] is its code, offsets[i] its
 *                     offset and lengths[i] its length (offsets and lengths
 *                     may each be null).  Returns how many it wrote; 0 at the
 *                     end of the text, on every call, and for a null handle,
 *                     null codes or a capacity of 0.  The tokens are exactly
 *                     those that formulalex_next would give one by one, from
 *                     where it would be, in the same start conditions; a
 *                     failure ends the batch early, after the tokens before
 *                     it, and formulalex_error tells which.  The two calls
 *                     may be mixed on one scanner.  Made for callers that
 *                     pay for every call (other languages, WebAssembly):
 *
 *   unsigned char codes[1024];
 *   size_t offsets[1024], n, i;
 *   while ((n = formulalex_next_tokens(s, codes, offsets, NULL, 1024)) > 0)
 *       for (i = 0; i < n; ++i) use(codes[i], text + offsets[i]);
 *
 * formulalex_error    null while the scan is sound; after a failure (memory
 *                     that cannot be had, a token longer than 2^31 - 3 bytes)
 *                     its message, and formulalex_next answers TOKEN_END with
 *                     offset 0 from then on, until formulalex_set_text or
 *                     formulalex_reset.
 *
 * The functions that return int answer 0 on success and -1 for a null
 * handle, an argument out of range (a set other than 0 and 1, an unknown
 * rule or condition, a null text with a length) or a failure.  A null handle
 * is harmless everywhere: formulalex_next answers TOKEN_END, formulalex_error
 * null.  A handle is used by one thread at a time.
 */
typedef struct formulalex_scanner formulalex_scanner;

enum formulalex_condition {
    FORMULALEX_INITIAL = 0,   /* formula text */
    FORMULALEX_IN_STRING = 1, /* inside a quoted string */
    FORMULALEX_IN_COMMENT = 2 /* inside a brace comment */
};

enum formulalex_word_rule { FORMULALEX_WORDS_AS_WRITTEN = 0, FORMULALEX_WORDS_UPPER_CASED = 1 };

FORMULALEX_API formulalex_scanner *FORMULALEX_CDECL formulalex_create(void);
FORMULALEX_API void FORMULALEX_CDECL formulalex_destroy(formulalex_scanner *scanner);
FORMULALEX_API int FORMULALEX_CDECL formulalex_set_text(formulalex_scanner *scanner,
                                                        const char *text, size_t length);
FORMULALEX_API int FORMULALEX_CDECL formulalex_set_keywords(formulalex_scanner *scanner, int set,
                                                            const char *words, int rule);
FORMULALEX_API int FORMULALEX_CDECL formulalex_begin(formulalex_scanner *scanner, int condition);
FORMULALEX_API void FORMULALEX_CDECL formulalex_reset(formulalex_scanner *scanner);
FORMULALEX_API int FORMULALEX_CDECL formulalex_next(formulalex_scanner *scanner, size_t *offset,
                                                    size_t *length);
FORMULALEX_API size_t FORMULALEX_CDECL formulalex_next_tokens(formulalex_scanner *scanner,
                                                              unsigned char *codes, size_t *offsets,
                                                              size_t *lengths, size_t capacity);
FORMULALEX_API const char *FORMULALEX_CDECL formulalex_error(const formulalex_scanner *scanner);

/* ---- Editor external-lexer entry points (stdcall) ---------------------
 *
 * The Scintilla external-lexer protocol: one lexer, named "FORMULA".  Lex
 * fetches [startPos, startPos + length) from the editor window, scans it up
 * to its first NUL byte (resuming inside a brace comment when initStyle is
 * TOKEN_COMMENT and inside a string when it is TOKEN_STRING), and styles
 * every token with its code.  words is the editor's array of keyword lists,
 * which must have at least two elements: the editor passes one element per
 * keyword list it keeps, then a null.  words[0] gives the names styled
 * TOKEN_KEYWORD1 and words[1] those styled TOKEN_KEYWORD2 (upper-case words
 * separated by spaces); each is read whatever the other holds, and a null
 * element leaves its set empty, so {NULL, "MA"} styles MA TOKEN_KEYWORD2.
 * A null words is no lists at all.
 *
 * GetLexerStatusText writes the message of the last Lex call that a failure
 * ended (see Failures above), the same for every lexer index, cut to fit
 * and always NUL-terminated within bufferLength bytes; the empty text while
 * no Lex call has failed.  No buffer, or a length below 1, writes nothing.
 * Fold does nothing.
 */
FORMULALEX_API int FORMULALEX_STDCALL GetLexerCount(void);
FORMULALEX_API int FORMULALEX_STDCALL GetLexerName(unsigned int index, char *name,
                                                   int bufferLength);
FORMULALEX_API void FORMULALEX_STDCALL GetLexerStatusText(unsigned int index, char *text,
                                                          int bufferLength);
FORMULALEX_API void FORMULALEX_STDCALL Lex(unsigned int lexer, unsigned int startPos, int length,
                                           int initStyle, char *words[], void *window, char *props);
FORMULALEX_API void FORMULALEX_STDCALL Fold(unsigned int lexer, unsigned int startPos, int length,
                                            int initStyle, char *words[], void *window,
                                            char *props);

/* ---- Lexer-library entry points of Scintilla 5 editors (stdcall) -------
 *
 * The protocol through which editors built on Lexilla (SciTE 5 and others)
 * load lexer libraries; GetLexerCount and GetLexerName above serve it too.
 * A lexer object is an ILexer5 of the editor component (declared for C++ in
 * src/lexilla/lexilla_interfaces.h); C code passes it on as a void *.
 *
 *   CreateLexer(name)      a new FORMULA lexer for "FORMULA" in any case
 *                          ("formula" included), null for any other name;
 *   GetLexerFactory(i)     for index 0 a function that creates one, else null;
 *   GetNameSpace()         "formulalex";
 *   SetLibraryProperty     accepted and ignored: the library has no settings;
 *   GetLibraryPropertyNames  "" (none).
 *
 * The editor destroys a lexer object with its Release method.
 */
typedef void *(*formulalex_lexer_factory)(void);
FORMULALEX_API formulalex_lexer_factory FORMULALEX_STDCALL GetLexerFactory(unsigned int index);
FORMULALEX_API void *FORMULALEX_STDCALL CreateLexer(const char *name);
FORMULALEX_API const char *FORMULALEX_STDCALL GetNameSpace(void);
FORMULALEX_API void FORMULALEX_STDCALL SetLibraryProperty(const char *key, const char *value);
FORMULALEX_API const char *FORMULALEX_STDCALL GetLibraryPropertyNames(void);

#ifdef __cplusplus
}
#endif

#endif /* FORMULALEX_H */
