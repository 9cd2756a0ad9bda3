// SPDX-License-Identifier: MIT
// The scanner object: one text, its input buffer, the engine's state, the
// start condition and the two keyword sets.
//
// The engine (engine.cpp) walks the DFA tables generated from
// src/rules/formula.l over the text where it lies, or over the input buffer
// (input_buffer.cpp) that ReadInput fills; this class ties them to the hooks
// and to the keyword lookup.
#ifndef FORMULALEX_SCANNER_SCANNER_H
#define FORMULALEX_SCANNER_SCANNER_H

#include <cstdint>
#include <optional>
#include <string>

#include "scanner/token_table.h"
#include "keywords/keyword_set.h"
#include "scanner/failure.h"
#include "scanner/input_buffer.h"

namespace formulalex {

struct Outcome;  // what a rule's action does, as the engine's dispatch wants it

// Start conditions.  The start state of condition k is 2k + 1.
enum StartCondition { INITIAL = 0, SC_STRING = 1, SC_COMMENT = 2 };

// flex's yy_start for start condition k (0 means none set yet).
constexpr std::int32_t YYStartOf(int condition) { return 2 * condition + 1; }

// The capacity of a string that holds a text of `length` bytes to scan in
// place: its end marker, and never less than the string object's size.  A
// string's bytes then lie on the heap, never inside the object (where short
// strings keep them), so that moving or swapping the string leaves every
// pointer into its text where it was: the current token stays put when a
// text given in mid-scan takes the storage's place.
constexpr std::size_t InPlaceCapacity(std::size_t length) {
    return length + 1 > sizeof(std::string) ? length + 1 : sizeof(std::string);
}

inline constexpr int kInitialBufferSize = 16384;
inline constexpr int kMaxRead = 8192;
// The largest capacity the buffer grows to: positions and yyleng are 32-bit,
// and the array holds two end markers more.  A longer token ends the scan.
inline constexpr std::int32_t kMaxBufferSize = INT32_MAX - 2;

// How far RescanToken got over the partial token last time, so that a token
// spanning many refills is rescanned only over the bytes that the latest
// read added (offsets from yytext; len 0 means nothing is known).  Cleared
// whenever a new match attempt starts.
struct RescanRecord {
    std::int32_t len = 0;              // bytes of the partial token already walked
    std::int32_t state = 0;            // the automaton's state after them
    std::int32_t accepting_state = 0;  // the last accepting state among them
    std::int32_t accepting_len = -1;   // the text it accepts; -1: none met
};

class CMyLexerBase {
public:
    virtual ~CMyLexerBase() = default;
};

// The scanner.  Hosts build against it: the entry points hand its address
// out as their handle, and the editors' Lex drives it directly.  So its name,
// its base class and its public members (the hooks, the text, YYLex with
// yytext and yyleng, the start conditions, SetKeywords and IsKeyword) are
// fixed by that contract; only the private engine below may change freely.
class CMyLexer : public CMyLexerBase {
public:
    CMyLexer() = default;
    ~CMyLexer() override;
    CMyLexer(const CMyLexer &) = delete;
    CMyLexer &operator=(const CMyLexer &) = delete;

    // ---- Hooks: what a subclass may change ----
    // Their order is that of the virtual table hosts build against (after
    // the destructor): Echo, ReadInput, FatalError, Wrap.

    // Writes the current token to standard output (flex's ECHO); only the
    // default action, which a total rule table never reaches, calls it.
    virtual void Echo();

    // Copies up to `max` bytes of the text into `dest` and stores the count
    // in *count_out (flex's YY_INPUT); 0 at the end, negative on a failure.
    virtual int ReadInput(char *dest, std::int32_t *count_out, std::int32_t max);

    // Reports a fatal error of the engine (flex's YY_FATAL_ERROR: a buffer
    // that cannot be had, a failed read, an inconsistency of the tables).
    // This one writes the message and a line feed to standard error and ends
    // the process with status 1.  An override may return instead, and then
    // the scan ends where it stands: see Failure.  Scanners that live inside
    // a host's process (HostedScanner) do that.
    virtual void FatalError(const char *message);

    // Called once the input is used up (flex's yywrap); the scan then ends.
    virtual void Wrap();

    // ---- The text ----

    // Makes the bytes of `text` before its NUL the text to scan (a null text
    // is the empty text).  Before the first YYLex it replaces any text given
    // before.  In mid-scan it goes behind the part not yet scanned, so the
    // scan continues into it; once the scan has reached the end of the text
    // (a token ended there, or TOKEN_END came), it has no effect.  The
    // current token (yytext) stays where it is until the next YYLex.
    void SetLexString(const char *text);

    // As SetLexString, for a text already held in a string: takes the bytes
    // of `text` before its first NUL, moving the string in, so that a large
    // text is not copied a second time.
    void TakeLexString(std::string &&text);

    // ---- Tokens ----

    // Scans and returns the next token code; yytext/yyleng describe it
    // (flex's yylex).  TOKEN_END at the end of the text, and on every call
    // after that.
    int YYLex();

    // The current token: `yyleng` bytes at `yytext`, followed by a NUL, valid
    // until the next YYLex.  Null and 0 before the first; after TOKEN_END an
    // empty text and 1 (the end-of-buffer match), after a failure 0.
    char *yytext = nullptr;
    std::int32_t yyleng = 0;

    // The failure that ended the scan, or none while the scan is sound.
    // Once there is one, the input buffer and the text are released, YYLex
    // answers TOKEN_END on every call with yytext an empty text and yyleng
    // 0, and SetLexString has no effect on the tokens.
    std::optional<ScanFailure> FailedBy() const { return failure; }

    // Its message (failure.h), or null while the scan is sound.
    const char *Failure() const { return failure ? MessageOf(*failure) : nullptr; }

    // Ends the scan as a fatal error does, without calling FatalError: for a
    // failure outside the engine, such as a text that cannot be copied.  The
    // first failure is the one kept.
    void EndScan(ScanFailure failure);

    // ---- Start conditions ----

    // The start condition in force, and a change of it: the next token is
    // scanned in `condition` (flex's YY_START and BEGIN).
    StartCondition Condition() const {
        return yy_start == 0
                   ? INITIAL
                   : static_cast<StartCondition>((yy_start - 1) / 2);  // YYStartOf inverted
    }
    void Begin(StartCondition condition);
    void BeginComment() { Begin(SC_COMMENT); }
    void BeginString() { Begin(SC_STRING); }

    // ---- Keyword sets ----

    // Loads keyword sets 0 and 1 from word_lists[0] and word_lists[1], read
    // as an editor's array of lists (at least two elements); a null list
    // leaves its set as it was, and a null array changes nothing.  A list
    // longer than kMaxWordList (keyword_set.h) empties its set.
    void SetKeywords(const char *const *word_lists);

    // True when `text`, with a to z upper-cased, equals an entry of set 0 or
    // set 1 exactly; false for any other set number.
    bool IsKeyword(int set, const char *text) const;

    // Looks names up in `set0` and `set1` from now on, sharing them with
    // whoever else holds them: sets loaded once elsewhere serve many scans,
    // and stay alive while this scanner holds them.
    void ShareKeywordSets(SharedKeywordSet set0, SharedKeywordSet set1) noexcept;

protected:
    // From now on the scanner scans the text of SetLexString where it lies,
    // held once with a NUL after it, instead of pouring it through the
    // input buffer by ReadInput: no buffer, no reads, no copies, whatever the
    // length of a token.  For scanners that do not supply their bytes
    // through ReadInput (InPlaceScanner); call it before the first YYLex.
    void ScanInPlace() { in_place = true; }

    // Scans the bytes from `begin` to `end` in place as the text (before the
    // first YYLex, on a scanner that scans in place).  `*end` must be a NUL
    // and `end[1]` readable; the bytes are written to while they are scanned
    // (a NUL after the current token) and are as they were once TOKEN_END has
    // come.  They must outlive the scan.
    void ScanBytes(char *begin, char *end);

    // The next tokens, up to `capacity`, exactly as YYLex would give them one
    // by one, on a scanner that scans in place: codes[i], and, where the
    // arrays are given, offsets[i] (from `origin`, the text's first byte)
    // and lengths[i].  The count written; fewer than `capacity` only at the
    // end of the text or after a failure.  yytext and yyleng are then those
    // of the last token written, as after YYLex.
    std::size_t ScanTokens(unsigned char *codes, std::size_t *offsets, std::size_t *lengths,
                           std::size_t capacity, const char *origin);

    // Where the next token starts.
    const char *ScanPosition() const { return yy_scan_pos; }

    // A scanner that scans in place and begins at the start of a whole text
    // (a document's first byte, not a range or a line after it): when its
    // first token is scanned in INITIAL and the text begins with UTF-8's
    // byte-order mark, the mark is that token, TOKEN_SPACE.  Call it before
    // the first YYLex.
    void MarkAtStart() { mark_at_start = true; }

private:
    friend struct EngineAccess;  // the engine's tests look inside

    // ---- Engine (engine.cpp, input_buffer.cpp) ----
    InputBuffer *YY_CMyLexer_CREATE_BUFFER(std::int32_t size);  // flex's yy_create_buffer
    void InitBuffer(InputBuffer *buffer);                       // yy_init_buffer
    void LoadBufferState();                                     // yy_load_buffer_state
    void DeleteBuffer(InputBuffer *buffer);                     // yy_delete_buffer
    // What a refill found: new bytes; no more, nothing held; no more, a
    // partial token held; a failure.
    enum RefillResult { REFILL_CONTINUE, REFILL_END_OF_FILE, REFILL_LAST_MATCH, REFILL_FAILED };
    RefillResult RefillBuffer();                          // yy_get_next_buffer
    RefillResult EndOfTextInPlace();                      // the same, for a text scanned in place
    char *HeldEnd() const;                                // the first end marker
    void Continue(const char *text, std::size_t length);  // a text given in mid-scan
    void ContinueInPlace(const char *text, std::size_t length);
    int RescanToken();                     // yy_get_previous_state
    bool SetUp();                          // the first YYLex: buffer, start state
    void Fail(ScanFailure failure);        // FatalError, then the end of the scan
    void MakeCurrent(char *bp, char *cp);  // the token from bp to cp (YY_DO_BEFORE_ACTION)
    static bool TooLong(int act, std::ptrdiff_t matched);  // a match past the longest token
    int TokenTooLong();                       // the end of a scan whose token overflows yyleng
    int RunRule(int act);                     // a rule's action: its token code
    int Resume(int act, char *bp, char *cp);  // every path but a plain rule match
    int Start();                              // the first YYLex
    int WalkOn(std::ptrdiff_t s, char *cp, std::ptrdiff_t ls,
               char *lp);                                      // a match in an accelerated state
    int Finish(std::ptrdiff_t last_state, char *last_pos);     // the match's rule (yy_find_action)
    int NameCode(const char *name, std::size_t length) const;  // its code from the keyword sets
    bool GrowBuffer();  // doubles the buffer for a partial token that fills it

    // Engine state, named as table-driven scanner generators name it (yy_).
    char *yy_scan_pos = nullptr;  // where the next match starts: just past the current token
    char yy_hold_char = 0;        // the byte the NUL ending yytext displaced; put back first
    std::int32_t yy_n_chars = 0;  // bytes held in the buffer, position 0 included
    std::int32_t yy_init = 1;     // 1 until the first YYLex sets up, and after a failure;
                                  // 2 while `retired` holds a text for the next YYLex to free
    std::int32_t yy_start = 0;    // start state of the condition in force (YYStartOf); 0: none
    InputBuffer *yy_current_buffer = nullptr;  // the input buffer, owned; made by the first YYLex
    std::int32_t yy_last_accepting_state = 0;  // last accepting state of the match under way
    char *yy_last_accepting_pos = nullptr;     // just past the text that state accepts: the back-up
    RescanRecord rescan;  // how far the partial token was rescanned after a refill

    // The text and how far it has been handed out.
    std::string lex_string;
    std::size_t read_pos = 0;  // size_t: texts over 2 GiB on 64-bit hosts

    // Scanning in place (ScanInPlace): the text lies in lex_string, followed
    // by a NUL of its own (the first end marker) and the string's terminator
    // (the second), or in the bytes given to ScanBytes.
    bool in_place = false;
    bool mark_at_start = false;         // MarkAtStart
    char *text_end = nullptr;           // the first end marker, once the scan has begun
    EofStatus text_eof = EOF_NOT_SEEN;  // whether the scan has reached text_end
    // The storage of the text that a text given in mid-scan replaced: the
    // current token still lies in it.  The next YYLex frees it (yy_init 2).
    std::string retired;

    // Sets 0 and 1: names styled TOKEN_KEYWORD1 and TOKEN_KEYWORD2.  Shared,
    // so never changed here: SetKeywords loads sets of the scanner's own.
    SharedKeywordSet keywords[2];
    // The rules' outcomes (engine.cpp) for the sets as they are: with a
    // keyword lookup for the names while either set holds a word, without
    // one while both are empty.  Null until the sets are first looked at.
    const Outcome *outcomes = nullptr;
    void KeywordsChanged();  // sets `outcomes`

    // Set once a failure has ended the scan (FailedBy).
    std::optional<ScanFailure> failure;
    char failed_text[1] = {'\0'};    // what yytext shows after a failure
    char no_text[2] = {'\0', '\0'};  // in place: the text when none was given
};

// A scanner for use inside another program's process (behind every exported
// entry point): a fatal error ends the current scan, never the process.  The
// message stays readable through Failure.
class HostedScanner : public CMyLexer {
public:
    void FatalError(const char *) override {}
};

// The hosted scanner of the entry points: it holds its text once and scans
// it where it lies.  Final: its bytes never come through ReadInput.
class InPlaceScanner final : public HostedScanner {
public:
    InPlaceScanner() { ScanInPlace(); }
    using CMyLexer::MarkAtStart;
    using CMyLexer::ScanBytes;
    using CMyLexer::ScanPosition;
    using CMyLexer::ScanTokens;
};

}  // namespace formulalex

#endif
