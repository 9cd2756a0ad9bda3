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
 *
 * The same version as numbers, for the preprocessor: FORMULALEX_VERSION_MAJOR,
 * _MINOR and _PATCH, and FORMULALEX_VERSION_NUMBER, 0xMMmmpp (0x010000 for
 * 1.0.0), which grows with every release:
 *   #if FORMULALEX_VERSION_NUMBER >= 0x010000
 */
#define FORMULALEX_VERSION "1.0.0"
#define FORMULALEX_VERSION_MAJOR 1
#define FORMULALEX_VERSION_MINOR 0
#define FORMULALEX_VERSION_PATCH 0
#define FORMULALEX_VERSION_NUMBER \
    ((FORMULALEX_VERSION_MAJOR << 16) | (FORMULALEX_VERSION_MINOR << 8) | FORMULALEX_VERSION_PATCH)
FORMULALEX_API const char *FORMULALEX_CDECL formulalex_version(void);

/* The token table: every token code with what describes it and how every
 * face of the library shows it, one row per code in code order.  Everything
 * per token comes from these rows: the codes, their names, the styles an
 * editor shows, the colours of the tool, the editors and the web package,
 * the language server's semantic tokens and the Pygments types.  Columns:
 *   code name, value,
 *   style name (for editors that name their styles),
 *   style tags (the standard tags of Scintilla 5 editors),
 *   description,
 *   class (a short lower-case word; "fl-" and it is the CSS class),
 *   semantic-token type and modifiers of the Language Server Protocol (the
 *     standard names; "" for none: blanks and line feeds get no token),
 *   Pygments token type, in full ("Name.Builtin", "Literal.Number"),
 *   colour and background on a light theme, then on a dark one
 *     ("#rrggbb"; "" for the theme's own background),
 *   font ("", "bold", "italic" or "bold italic"),
 *   a terminal's SGR parameters ("1;34"; "" for the terminal's own look).
 * TOKEN_END's colours are those of text not yet styled: a theme's default
 * text and background.
 * YYLex returns the codes, and the editor lexers use them unchanged as style
 * numbers (they all fit the style mask 31).
 *
 * FORMULALEX_TOKEN_STYLE_TABLE(ROW) calls ROW with all 15 columns,
 * FORMULALEX_TOKEN_TABLE(ROW) with the first six. */
#define FORMULALEX_TOKEN_ROWS_(X, ROW)                                                             \
    X(ROW, TOKEN_END, 0, "SCE_FORMULA_DEFAULT", "default", "Default: text not yet styled", "end",  \
      "", "", "Text", "#1f2328", "#ffffff", "#e6edf3", "#0d1117", "", "")                          \
    X(ROW, TOKEN_NAME, 1, "SCE_FORMULA_NAME", "identifier", "Name found in neither keyword list",  \
      "name", "variable", "", "Name", "#1f2328", "", "#e6edf3", "", "", "")                        \
    X(ROW, TOKEN_KEYWORD1, 2, "SCE_FORMULA_KEYWORD1", "keyword",                                   \
      "Name found in the first keyword list", "keyword1", "function", "defaultLibrary",            \
      "Name.Builtin", "#0550ae", "", "#79c0ff", "", "bold", "1;34")                                \
    X(ROW, TOKEN_COLOR, 3, "SCE_FORMULA_COLOR", "literal", "Colour word such as COLORRED",         \
      "color", "enumMember", "", "Keyword.Constant", "#bc4c00", "", "#ffa657", "", "", "33")       \
    X(ROW, TOKEN_RGB_COLOR, 4, "SCE_FORMULA_RGB_COLOR", "literal numeric",                         \
      "Colour by value: COLOR and six hex digits", "rgb-color", "macro", "", "Literal.Number.Hex", \
      "#953800", "", "#f0883e", "", "bold", "1;33")                                                \
    X(ROW, TOKEN_LINE_THICK, 5, "SCE_FORMULA_LINE_THICK", "keyword",                               \
      "Line thickness LINETHICK1 to LINETHICK9", "line-thick", "property", "", "Keyword.Pseudo",   \
      "#8250df", "", "#d2a8ff", "", "", "35")                                                      \
    X(ROW, TOKEN_DRAW_STYLE, 6, "SCE_FORMULA_DRAW_STYLE", "keyword",                               \
      "Drawing-style word such as STICK", "draw-style", "modifier", "", "Keyword.Type", "#6639ba", \
      "", "#bc8cff", "", "bold", "1;35")                                                           \
    X(ROW, TOKEN_NUMBER, 7, "SCE_FORMULA_NUMBER", "literal numeric",                               \
      "Number: integer, decimal or hexadecimal", "number", "number", "", "Literal.Number",         \
      "#0a7d6c", "", "#56d4c0", "", "", "36")                                                      \
    X(ROW, TOKEN_OPERATOR, 8, "SCE_FORMULA_OPERATOR", "operator", "Operator or punctuation mark",  \
      "operator", "operator", "", "Operator", "#57606a", "", "#9198a1", "", "", "90")              \
    X(ROW, TOKEN_COMMENT, 9, "SCE_FORMULA_COMMENT", "comment",                                     \
      "Brace comment up to its closing brace, or line comment", "comment", "comment", "",          \
      "Comment", "#1a7f37", "", "#7ee787", "", "italic", "32")                                     \
    X(ROW, TOKEN_COMMENT_END, 10, "SCE_FORMULA_COMMENT_END", "comment",                            \
      "Closing brace of a brace comment", "comment-end", "comment", "", "Comment", "#116329", "",  \
      "#aff5b4", "", "bold italic", "1;32")                                                        \
    X(ROW, TOKEN_KEYWORD2, 11, "SCE_FORMULA_KEYWORD2", "keyword",                                  \
      "Name found only in the second keyword list, DRAWTEXT, and the marks $ # ##", "keyword2",    \
      "keyword", "defaultLibrary", "Keyword", "#c21e56", "", "#ff7b9c", "", "bold", "1;31")        \
    X(ROW, TOKEN_STRING, 12, "SCE_FORMULA_STRING", "literal string",                               \
      "Opening quote and text of a string", "string", "string", "", "Literal.String", "#8a4b00",   \
      "", "#e3b341", "", "", "34")                                                                 \
    X(ROW, TOKEN_STRING_END, 13, "SCE_FORMULA_STRING_END", "literal string",                       \
      "Quote that closes a string", "string-end", "string", "", "Literal.String", "#5c3200", "",   \
      "#f2cc60", "", "bold", "1;34")                                                               \
    X(ROW, TOKEN_STRING_EOL, 14, "SCE_FORMULA_STRING_EOL", "error literal string",                 \
      "Line feed ending an unclosed string", "string-eol", "", "", "Generic.Error", "#9a6700",     \
      "#fff1c2", "#1f2328", "#d29922", "", "4;33")                                                 \
    X(ROW, TOKEN_SPACE, 15, "SCE_FORMULA_SPACE", "default", "Space, tab or carriage return",       \
      "space", "", "", "Text.Whitespace", "#8c959f", "", "#6e7681", "", "", "")                    \
    X(ROW, TOKEN_NEWLINE, 16, "SCE_FORMULA_NEWLINE", "default", "Line feed", "newline", "", "",    \
      "Text.Whitespace", "#afb8c1", "", "#484f58", "", "", "")                                     \
    X(ROW, TOKEN_INVALID, 17, "SCE_FORMULA_INVALID", "error",                                      \
      "Malformed number, or a byte that begins no token", "invalid", "operator", "deprecated",     \
      "Generic.Error", "#ffffff", "#cf222e", "#ffffff", "#da3633", "", "97;41")
#define FORMULALEX_ALL_COLUMNS_(ROW, name, code, style, tags, description, class_, type,       \
                                modifiers, pygments, light, light_back, dark, dark_back, font, \
                                ansi)                                                          \
    ROW(name, code, style, tags, description, class_, type, modifiers, pygments, light,        \
        light_back, dark, dark_back, font, ansi)
#define FORMULALEX_SIX_COLUMNS_(ROW, name, code, style, tags, description, class_, type,       \
                                modifiers, pygments, light, light_back, dark, dark_back, font, \
                                ansi)                                                          \
    ROW(name, code, style, tags, description, class_)
#define FORMULALEX_TOKEN_STYLE_TABLE(ROW) FORMULALEX_TOKEN_ROWS_(FORMULALEX_ALL_COLUMNS_, ROW)
#define FORMULALEX_TOKEN_TABLE(ROW) FORMULALEX_TOKEN_ROWS_(FORMULALEX_SIX_COLUMNS_, ROW)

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

/* ---- Names and styles of the token codes (cdecl) ----------------------
 *
 * The same rows, exported, for hosts that load the library by name
 * (dlsym, GetProcAddress, ctypes) and so have no header:
 *
 * formulalex_token_name  the name of a code, such as "TOKEN_NAME"; "?" for
 *                        any other value.
 * formulalex_token_style  how every face shows a code: the style columns
 *                        of its row; for any other value TOKEN_INVALID's.
 *
 * Every text has static storage and is never null ("" where a column is
 * empty).
 */
struct formulalex_style {
    int code;
    const char *name;               /* "TOKEN_KEYWORD1" */
    const char *css_class;          /* "fl-keyword1" */
    const char *semantic_type;      /* "function"; "" for none */
    const char *semantic_modifiers; /* "defaultLibrary": space-separated, "" for none */
    const char *pygments_type;      /* "Name.Builtin" */
    const char *light;              /* "#0550ae" */
    const char *light_background;   /* "" or "#rrggbb" */
    const char *dark;
    const char *dark_background;
    const char *font; /* "", "bold", "italic", "bold italic" */
    const char *ansi; /* "1;34" */
};
FORMULALEX_API const char *FORMULALEX_CDECL formulalex_token_name(int code);
FORMULALEX_API const struct formulalex_style *FORMULALEX_CDECL formulalex_token_style(int code);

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
 * free it at once); scanning ends at its first NUL byte.  A byte-order mark
 * at the start of the first text is a TOKEN_SPACE token (see below).  A SetLexString in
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
 * is null and YYLeng 0; after TOKEN_END it is the empty text and YYLeng 1
 * (the length of the end-of-text match, not 0); after a failure (below)
 * the empty text and YYLeng 0.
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
 *                     FORMULALEX_INITIAL.  The keyword lists stay.  A text
 *                     that begins with UTF-8's byte-order mark (EF BB BF)
 *                     begins with a TOKEN_SPACE token of those three bytes,
 *                     unless formulalex_begin says that the text continues
 *                     another (see the byte-order mark below).
 * formulalex_set_keywords  loads keyword set 0 (TOKEN_KEYWORD1) or 1
 *                     (TOKEN_KEYWORD2) from a word list: with
 *                     FORMULALEX_WORDS_UPPER_CASED the words are separated by
 *                     any blanks and match names in any case; with
 *                     FORMULALEX_WORDS_AS_WRITTEN they are separated by
 *                     single spaces and kept as written, so only upper-case
 *                     words match (as the Lex entry point takes an editor's
 *                     lists).  A null list empties the set.  A list of more
 *                     than FORMULALEX_MAX_WORD_LIST bytes is refused: its set
 *                     is emptied, the call fails and the scan ends, and
 *                     formulalex_error says "keyword list longer than
 *                     4194304 bytes".
 * formulalex_begin    the next token is scanned in `condition`.  Called
 *                     before the first token, it also says that the text
 *                     continues one scanned before (a range or a line of a
 *                     document), so that a byte-order mark at its start is
 *                     text like any other.
 * formulalex_current_condition  the start condition the next token is
 *                     scanned in: after the last token of a text, the one
 *                     the text ended in (FORMULALEX_IN_COMMENT after an open
 *                     brace comment), which is where the text after it
 *                     would begin; -1 for a null handle.
 * formulalex_locate   the line and columns of byte `offset` of the text,
 *                     read in `encoding` (UTF-8 or GBK), as formulalex_check
 *                     places its problems and editors count: lines from 1,
 *                     ended by a CR, a LF or a CR LF; columns from 1 in
 *                     characters and in bytes; an offset inside a character
 *                     has that character's column, one past the end the
 *                     end's.  A byte-order mark that the scan has given as a
 *                     token is no column.  Offsets asked in increasing order
 *                     cost one walk over the text in all.  0; -1 for a null
 *                     handle or place, or another encoding.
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

/* The most bytes a keyword list may hold (4 MiB), on every road: longer
 * lists are refused (formulalex_set_keywords fails, Lex styles with that
 * set empty and GetLexerStatusText says why, a lexer object's WordListSet
 * keeps the list it had).  Real lists hold a few kilobytes. */
#define FORMULALEX_MAX_WORD_LIST 4194304

FORMULALEX_API formulalex_scanner *FORMULALEX_CDECL formulalex_create(void);
FORMULALEX_API void FORMULALEX_CDECL formulalex_destroy(formulalex_scanner *scanner);
FORMULALEX_API int FORMULALEX_CDECL formulalex_set_text(formulalex_scanner *scanner,
                                                        const char *text, size_t length);
FORMULALEX_API int FORMULALEX_CDECL formulalex_set_keywords(formulalex_scanner *scanner, int set,
                                                            const char *words, int rule);
FORMULALEX_API int FORMULALEX_CDECL formulalex_begin(formulalex_scanner *scanner, int condition);
FORMULALEX_API int FORMULALEX_CDECL formulalex_current_condition(const formulalex_scanner *scanner);

/* Where an offset lies in the text, for formulalex_locate. */
struct formulalex_place {
    size_t line;        /* from 1 */
    size_t char_column; /* from 1, in characters */
    size_t byte_column; /* from 1, in bytes */
};
FORMULALEX_API int FORMULALEX_CDECL formulalex_locate(formulalex_scanner *scanner, size_t offset,
                                                      int encoding, struct formulalex_place *place);
FORMULALEX_API void FORMULALEX_CDECL formulalex_reset(formulalex_scanner *scanner);
FORMULALEX_API int FORMULALEX_CDECL formulalex_next(formulalex_scanner *scanner, size_t *offset,
                                                    size_t *length);
FORMULALEX_API size_t FORMULALEX_CDECL formulalex_next_tokens(formulalex_scanner *scanner,
                                                              unsigned char *codes, size_t *offsets,
                                                              size_t *lengths, size_t capacity);
FORMULALEX_API const char *FORMULALEX_CDECL formulalex_error(const formulalex_scanner *scanner);

/* ---- NUL bytes and the byte-order mark: one rule for every face ------
 *
 * NUL.  A counted text (formulalex_set_text, formulalex_check, the lexer
 * object of Scintilla 5 editors, the tool, the language server, the web
 * and Python packages) may hold NUL bytes: each is a one-byte TOKEN_INVALID
 * token, which formulalex_check reports as the problem "NUL byte", and
 * scanning goes on after it in the start condition it was reached in.  Only
 * the entry points that take a NUL-terminated text (SetLexString, and Lex,
 * which fetches the editor's range as one) end the text at its first NUL.
 *
 * Byte-order mark.  UTF-8's byte-order mark (EF BB BF) at the very start of
 * a text that is scanned from FORMULALEX_INITIAL is no part of the formula:
 * it is one TOKEN_SPACE token of its three bytes, and the columns of the
 * text's first line count from the byte after it, as editors show them
 * (offsets still count every byte).  So on every road: SetLexString's first
 * text, Lex and the lexer object from the document's first byte,
 * formulalex_set_text (unless formulalex_begin says the text continues
 * another) and formulalex_check from FORMULALEX_INITIAL.  Anywhere else the
 * three bytes are text like any other (they may be part of a name).
 *
 * A character split between tokens.  Tokens are byte ranges, and a
 * character of two or more bytes may have its bytes in two tokens (the
 * rules for Chinese text take bytes two at a time: in UTF-8, "\xC3\xA9"
 * "\xE4\xB8\xAD" scans as a name of four bytes and an invalid token of
 * the last one).  A face that colours or places characters keeps one rule:
 * a character belongs to the token that holds its first byte, so a token
 * stands for the characters whose first bytes it holds (none, for that
 * invalid token: it is empty, at the character after them), and the
 * character takes that token's colour; a problem stands for every
 * character that holds one of its bytes (that one marks the whole of its
 * character).
 *
 * ---- Text encodings (cdecl) -------------------------------------------
 *
 * The scanner reads bytes; the faces that show text read them as UTF-8 or
 * as GBK (code page 936).  These are the library's rules for that, which
 * every face uses, so that the same bytes read the same everywhere.
 *
 * formulalex_guess_encoding  FORMULALEX_UTF8 when the `length` bytes are
 *                     well-formed UTF-8 (shortest forms, no surrogates,
 *                     nothing above U+10FFFF; plain ASCII included), else
 *                     FORMULALEX_GBK; `first_invalid` (may be null) gets
 *                     the offset of the first byte that is not UTF-8, or
 *                     `length`.
 * formulalex_decode   reads the character at the start of `length` bytes
 *                     (length > 0) in `encoding` (UTF-8 or GBK): stores its
 *                     code point and returns how many bytes it takes.  A
 *                     byte that begins no character of the encoding is
 *                     U+FFFD and takes one byte, so no byte sequence is
 *                     lost.  0 for no bytes or another encoding.
 * formulalex_encode   writes the bytes (1 to 4) of a code point in
 *                     `encoding` to `out` and returns how many; 0 when the
 *                     encoding has no such character (a surrogate, a value
 *                     above U+10FFFF, most code points in GBK).
 * formulalex_readable_char  the readable form of the character at the start
 *                     of `length` bytes, as every message and listing shows
 *                     text on one line: its UTF-8 (a GBK character
 *                     converted), \\ \t \r \n for backslash, tab, CR and LF,
 *                     and \xNN for each byte of a control character (C0,
 *                     DEL, C1), of a direction control, of the byte-order
 *                     mark U+FEFF (which shows nothing) and of a byte that
 *                     begins no character.  Writes at most 16 bytes to `out`
 *                     (no NUL), their count to `written`, and returns the
 *                     bytes of the character read (0 as formulalex_decode).
 */
enum formulalex_encoding {
    FORMULALEX_ENCODING_GUESS = 0, /* formulalex_check: UTF-8 if the text is, else GBK */
    FORMULALEX_UTF8 = 1,
    FORMULALEX_GBK = 2
};

FORMULALEX_API int FORMULALEX_CDECL formulalex_guess_encoding(const char *text, size_t length,
                                                              size_t *first_invalid);
FORMULALEX_API size_t FORMULALEX_CDECL formulalex_decode(const char *bytes, size_t length,
                                                         int encoding, unsigned long *code_point);
FORMULALEX_API size_t FORMULALEX_CDECL formulalex_encode(unsigned long code_point, int encoding,
                                                         char out[4]);
FORMULALEX_API size_t FORMULALEX_CDECL formulalex_readable_char(const char *bytes, size_t length,
                                                                int encoding, char out[16],
                                                                size_t *written);

/* ---- Problems of a formula (cdecl) ------------------------------------
 *
 * The one problem finder of the tool's --check, the language server's
 * diagnostics and the web and Python packages' check():
 *
 *   formulalex_problems *p = formulalex_check(text, length, FORMULALEX_ENCODING_GUESS,
 *                                             FORMULALEX_INITIAL);
 *   size_t i;
 *   for (i = 0; i < formulalex_problem_count(p); ++i) {
 *       const struct formulalex_problem *at = formulalex_problem_at(p, i);
 *       printf("%lu:%lu: %s\n", (unsigned long)at->line, (unsigned long)at->char_column,
 *              at->message);
 *   }
 *   formulalex_problems_free(p);
 *
 * formulalex_check    scans `length` bytes of `text` (NUL bytes included, as
 *                     formulalex_set_text does) from start condition
 *                     `condition` and finds its problems, read in `encoding`:
 *                     FORMULALEX_UTF8, FORMULALEX_GBK, or
 *                     FORMULALEX_ENCODING_GUESS, which reads the text as
 *                     UTF-8 when it is well-formed UTF-8 and else as GBK,
 *                     and then says so in the first problem, a note of kind
 *                     FORMULALEX_PROBLEM_NOT_UTF8 on the first byte that is
 *                     not UTF-8.  Null when an argument is out of range (an
 *                     encoding or condition of no value above, a null text
 *                     with a length) or memory cannot be had for the result.
 *                     The keyword lists play no part: no name is a problem.
 * formulalex_problem_count  how many problems it found (0 for null).
 * formulalex_problem_at  the problem `index`, null past the last; the problems
 *                     lie in one array, in the order found (the note on the
 *                     encoding first, a string or comment left open at the
 *                     end of the text last).
 * formulalex_problems_encoding  the encoding the text was read in: UTF-8 or
 *                     GBK (0 for null).
 * formulalex_problems_error  null when the whole text was scanned; else the
 *                     message of the failure that ended the scan (memory
 *                     that cannot be had, a token over 2^31 - 3 bytes): the
 *                     problems are then those found before it.
 * formulalex_problems_free  frees the result; null is allowed.
 * formulalex_problem_kind_name  "invalid-token" and so on (the table
 *                     below); "?" for any other value.
 *
 * Every text of a result stays valid until formulalex_problems_free.  The
 * result belongs to no scanner, and separate results and calls may be used
 * on any threads at the same time.
 *
 * The kinds, each with its severity and the message it words:
 *   INVALID_TOKEN       error  invalid token "5DAYS" (the token's text in
 *                              readable form)
 *   NUL_BYTE            error  NUL byte
 *   STRING_LINE_END     error  unterminated string: the line feed ends it
 *                              (placed on the opening quote)
 *   OPEN_STRING         error  unterminated string: runs to the end of the
 *                              text (on the opening quote)
 *   OPEN_COMMENT        error  unterminated comment: runs to the end of the
 *                              text (on the opening brace)
 *   BRACE_IN_CHARACTER  note   `}` ends the comment here; it is also the
 *                              second byte of a two-byte character (GBK);
 *                              in UTF-8, a brace that a name or an invalid
 *                              token took as the second byte of a two-byte
 *                              character (the odd-length rule: `金{x}`):
 *                              `{` opens no comment here: it is taken as
 *                              the second byte of a two-byte character
 *   NOT_UTF8            note   not UTF-8 (the byte \xFF): the text is read
 *                              as GBK
 *   FULL_WIDTH          error  full-width "，" (U+FF0C): did you mean ","?
 *                              (punctuation of a Chinese input method, and
 *                              the ideographic space U+3000, in a name or
 *                              an invalid token, never in a string or a
 *                              comment; on the character itself)
 *   UTF16_TEXT          error  UTF-16 text: save it as UTF-8 or GBK (a text
 *                              scanned from FORMULALEX_INITIAL that begins
 *                              with FF FE or FE FF, on those two bytes; it
 *                              is then the text's only problem)
 */
#define FORMULALEX_PROBLEM_TABLE(ROW)                                          \
    ROW(INVALID_TOKEN, 0, "invalid-token", FORMULALEX_SEVERITY_ERROR)          \
    ROW(NUL_BYTE, 1, "nul-byte", FORMULALEX_SEVERITY_ERROR)                    \
    ROW(STRING_LINE_END, 2, "string-line-end", FORMULALEX_SEVERITY_ERROR)      \
    ROW(OPEN_STRING, 3, "open-string", FORMULALEX_SEVERITY_ERROR)              \
    ROW(OPEN_COMMENT, 4, "open-comment", FORMULALEX_SEVERITY_ERROR)            \
    ROW(BRACE_IN_CHARACTER, 5, "brace-in-character", FORMULALEX_SEVERITY_NOTE) \
    ROW(NOT_UTF8, 6, "not-utf8", FORMULALEX_SEVERITY_NOTE)                     \
    ROW(FULL_WIDTH, 7, "full-width", FORMULALEX_SEVERITY_ERROR)                \
    ROW(UTF16_TEXT, 8, "utf16-text", FORMULALEX_SEVERITY_ERROR)
#define FORMULALEX_PROBLEM_KIND_COUNT 9

enum formulalex_severity { FORMULALEX_SEVERITY_ERROR = 0, FORMULALEX_SEVERITY_NOTE = 1 };

#define FORMULALEX_PROBLEM_ENUM_ROW_(kind, value, name, severity) \
    FORMULALEX_PROBLEM_##kind = (value),
enum formulalex_problem_kind {
    FORMULALEX_PROBLEM_TABLE(FORMULALEX_PROBLEM_ENUM_ROW_) FORMULALEX_PROBLEM_KINDS_END_ =
        FORMULALEX_PROBLEM_KIND_COUNT
};
#undef FORMULALEX_PROBLEM_ENUM_ROW_

struct formulalex_problem {
    size_t offset;       /* bytes from the text's start: the token, or the quote or brace */
    size_t length;       /* bytes it names; 0 for a place (a string or comment left open) */
    size_t line;         /* from 1; a CR, a LF or a CR LF ends a line */
    size_t char_column;  /* from 1, in characters of the encoding read */
    size_t byte_column;  /* from 1, in bytes */
    int kind;            /* enum formulalex_problem_kind */
    int severity;        /* enum formulalex_severity */
    const char *message; /* one line of UTF-8: "invalid token \"5DAYS\"" */
};

typedef struct formulalex_problems formulalex_problems;

FORMULALEX_API formulalex_problems *FORMULALEX_CDECL formulalex_check(const char *text,
                                                                      size_t length, int encoding,
                                                                      int condition);
FORMULALEX_API size_t FORMULALEX_CDECL
formulalex_problem_count(const formulalex_problems *problems);
FORMULALEX_API const struct formulalex_problem *FORMULALEX_CDECL
formulalex_problem_at(const formulalex_problems *problems, size_t index);
FORMULALEX_API int FORMULALEX_CDECL
formulalex_problems_encoding(const formulalex_problems *problems);
FORMULALEX_API const char *FORMULALEX_CDECL
formulalex_problems_error(const formulalex_problems *problems);
FORMULALEX_API void FORMULALEX_CDECL formulalex_problems_free(formulalex_problems *problems);
FORMULALEX_API const char *FORMULALEX_CDECL formulalex_problem_kind_name(int kind);

/* ---- Editor external-lexer entry points (stdcall) ---------------------
 *
 * The Scintilla external-lexer protocol: one lexer, named "FORMULA".  Lex
 * fetches [startPos, startPos + length) from the editor window, scans it up
 * to its first NUL byte (resuming inside a brace comment when initStyle is
 * TOKEN_COMMENT and inside a string when it is TOKEN_STRING), and styles
 * every token with its code; a byte-order mark at the document's start is
 * styled TOKEN_SPACE.  words is the editor's array of keyword lists,
 * which must have at least two elements: the editor passes one element per
 * keyword list it keeps, then a null.  words[0] gives the names styled
 * TOKEN_KEYWORD1 and words[1] those styled TOKEN_KEYWORD2 (upper-case words
 * separated by spaces); each is read whatever the other holds, and a null
 * element leaves its set empty, so {NULL, "MA"} styles MA TOKEN_KEYWORD2.
 * A null words is no lists at all.
 *
 * GetLexerCount answers 1.  GetLexerName writes "FORMULA" and its NUL (8
 * bytes), whatever the index, and answers 0; it never truncates the name:
 * with a bufferLength from 1 to 7 it writes only a NUL at name[0], and with
 * no buffer or a length below 1 nothing, and answers 1.
 *
 * GetLexerStatusText writes the message of the last Lex call that a failure
 * ended (see Failures above) or that found no editor to talk to, the same
 * for every lexer index, cut to fit and always NUL-terminated within
 * bufferLength bytes; the empty text while no Lex call has failed.  No
 * buffer, or a length below 1, writes nothing.  On Linux, Lex reaches the
 * editor through the host's scintilla_send_message, which the host must
 * export (link it with -rdynamic); without it Lex styles nothing and the
 * status text says so: "no editor: the host process exports no
 * scintilla_send_message (link it with -rdynamic), so Lex styled nothing".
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
