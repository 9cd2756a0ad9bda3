// SPDX-License-Identifier: MIT
// The matching engine: finds the longest prefix of the remaining input that
// a rule matches, by walking the fast form of the automaton (tables.h) until
// it jams and backing up to the last accepting state, then runs the winning
// rule's action.
//
// The bytes lie either in the scanner's own text, scanned where it lies
// (InPlaceScanner), or in an input buffer that reads fill in chunks
// (RefillBuffer, input_buffer.cpp).  A match that runs into the end of the
// held bytes meets the NUL end marker, which leads to the end-of-buffer
// action: refill, then either carry on walking the same token over the new
// bytes, settle for what is held (input dry, or the end of a text held in
// place), or report the end of the text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scanner/compiled.h"
#include "scanner/exit_search.h"
#include "scanner/scanner.h"
#include "scanner/tables.h"
#include "text/encoding.h"

namespace formulalex {

using namespace tables;

namespace {

constexpr int kNumConditions = 3;

// What a match needs of the start condition in force, indexed by the start
// state yy_start (1, 3, 5; the even rows are unused), so that it is reached
// from yy_start in one step:
// - state: the automaton's state that a match starts in;
// - alone: the bytes that are a whole token by themselves.  In the
//   condition, the byte b leads from the start state to a rule's accepting
//   state that every byte but the end marker's NUL jams, so the token is b
//   alone and its rule is alone[b] (0 for every other byte).  Most tokens of
//   a formula are such bytes (operators, blanks, line feeds, brackets), and
//   the walk then takes two steps of the automaton, each waiting for the one
//   before, for what one look into this table gives.
// Derived from the tables when compiling.
struct StartRows {
    State state[2 * kNumConditions];
    std::uint8_t alone[2 * kNumConditions][256];
    constexpr StartRows() : state(), alone() {
        for (int k = 0; k < kNumConditions; ++k) {
            const int row = YYStartOf(k);
            const int start = yy_fast_state[row];
            state[row] = start;
            for (int b = 1; b < 256; ++b) {
                const int s = yy_fast_next[start + 1 + yy_ec[b]];
                const int rule = yy_fast_next[s];
                bool by_itself = rule >= 1 && rule <= kLastRule;
                for (int c = 1; by_itself && c < kFastWidth - 1; ++c)
                    by_itself = yy_fast_next[s + 1 + c] == kFastJam;
                alone[row][b] = static_cast<std::uint8_t>(by_itself ? rule : 0);
            }
        }
    }
};

constexpr StartRows kStartRows;

// The row of yy_start (never negative: 1, 3 or 5 once a scan has begun).
inline std::uint32_t RowOf(std::int32_t yy_start) { return static_cast<std::uint32_t>(yy_start); }

// The rule of the one-byte token that a match at cp (whose byte is `first`)
// makes in start state yy_start, or 0 when the match needs the walk: the
// byte is no token by itself, or it is the last of the text (whether the
// text goes on is for the walk to find out, at the end marker).
inline int AloneRule(std::int32_t yy_start, const char *cp, char first) {
    const int rule = kStartRows.alone[RowOf(yy_start)][static_cast<unsigned char>(first)];
    return rule != 0 && cp[1] != '\0' ? rule : 0;
}

// Records, for a match that began at bp and has reached the end marker at
// cp in state s, what RescanToken would find over the same bytes after the
// refill (the state, and the last accepting state before the marker), so
// that RescanToken resumes at the marker instead of walking the bytes a
// second time.  Only when an accepting state of this match has been
// recorded (lp > bp); a match that short is rescanned in full, as cheaply.
inline void RecordAtMarker(RescanRecord &rescan, State s, const char *cp, const char *bp, State ls,
                           const char *lp) {
    rescan.len = static_cast<std::int32_t>(cp - bp);
    rescan.state = static_cast<std::int32_t>(s);
    rescan.accepting_state = static_cast<std::int32_t>(ls);
    rescan.accepting_len = static_cast<std::int32_t>(lp - bp);
}

// ls and lp become s and cp when s is accepting.  Whether a state accepts
// follows no pattern a branch predictor could learn from one token to the
// next, so this must not branch; compilers do not always see that, so on
// x86 it says so in two conditional moves.
inline void RecordIfAccepting(State s, char *cp, State &ls, char *&lp) {
#if defined(__x86_64__) || defined(__i386__)
    asm("cmp %[limit], %[s]\n\t"
        "cmovl %[s], %[ls]\n\t"
        "cmovl %[cp], %[lp]"
        : [ls] "+r"(ls), [lp] "+r"(lp)
        : [s] "r"(s), [cp] "r"(cp), [limit] "i"(kFastAcceptLimit)
        : "cc");
#else
    const bool accepting = IsAccepting(s);
    ls = accepting ? s : ls;
    lp = accepting ? cp : lp;
#endif
}

// Walks from state s at cp, whose byte is `first`, until the automaton
// jams (flex's yy_match loop), recording in ls the last accepting state and
// in lp the position just past the text it accepts.  Kept in locals: this
// loop is where a scanner spends its time.  The first byte comes from the
// caller, which has it in a register (the held byte it has just put back):
// reading it back from the buffer would make the first step wait for that
// store.  The match began at bp.
//
// In an accelerated state (a comment's or a string's body) the walk skips
// straight to the first byte that leaves it: the state stays the same over
// the bytes skipped, and so does the rest of the walk.  The text holds no
// NUL, so the search stops at the end marker at the latest.  With
// kStopAtAccelerated the walk instead stops on reaching such a state, before
// recording it, and answers false: s and cp say where, and a walk from there
// (Walk) finishes the match.  True when the automaton has jammed.
//
// With kRecordAtMarker the walk notes, on meeting the end marker, what the
// rescan after a refill needs.  A text scanned in place has one marker, at
// its very end, and is never refilled: its walks leave that test out of the
// loop, and the one rescan at the end of the text walks the last token again.
template <bool kStopAtAccelerated, bool kRecordAtMarker = true>
inline bool WalkFrom(RescanRecord &rescan, State &s, char *&cp, char first, const char *const &bp,
                     State &ls, char *&lp) {
    Class c = ClassOf(first);
    const std::int16_t *column = Column(c);
    for (;;) {
        if (__builtin_expect(IsAccelerated(s), 0)) {
            if (kStopAtAccelerated) return false;
            char *exit = FindExit(cp, ExitsOf(s));
            if (exit != cp) {
                cp = exit;
                c = ClassOf(*cp);
                column = Column(c);
                if (kRecordAtMarker && c == 0 && cp[-1] != '\0')
                    RecordAtMarker(rescan, s, cp, bp, s, cp);
            }
        }
        RecordIfAccepting(s, cp, ls, lp);
        s = column[s];
        ++cp;
        if (s == kFastJam) return true;
        c = ClassOf(*cp);
        column = Column(c);
        // The first end marker, not the second (a match at the marker's
        // own position has recorded nothing yet: lp is not past bp).
        if (kRecordAtMarker && __builtin_expect(c == 0, 0) && lp > bp && cp[-1] != '\0')
            RecordAtMarker(rescan, s, cp, bp, ls, lp);
    }
}

// The whole walk, for the engine's paths that keep the last accepting state
// in the scanner.
inline void Walk(RescanRecord &rescan, State s, char *cp, char first, const char *bp,
                 std::int32_t &last_state, char *&last_pos) {
    State ls = last_state;
    WalkFrom<false>(rescan, s, cp, first, bp, ls, last_pos);
    last_state = static_cast<std::int32_t>(ls);
}

}  // namespace

// The common case is kept short: the match ends inside the buffer in a rule's
// accepting state, and the rule's action gives the token code.  Everything
// else (the first call, an accelerated state, the end of the buffer, backing
// up after the input ran dry, the default action, a keyword lookup) leaves
// by a tail call to a function out of line.  Nothing is then live across a
// call, so the walk runs in the registers that a call may clobber and the
// fast path saves and restores none of the others.
int CMyLexer::YYLex() {
    if (__builtin_expect(yy_init != 0, 0)) return Start();
    char *cp = yy_scan_pos;
    const char first = yy_hold_char;
    *cp = first;
    rescan.len = 0;
    // No accepting state of this match is known yet: last_pos starts at the
    // match's first byte (the walk records one at least a byte further).
    // The match began at yy_scan_pos, which the walk reads only at the end
    // marker.
    if (const int alone = AloneRule(yy_start, cp, first)) {
        MakeCurrent(cp, cp + 1);
        return RunRule(alone);
    }
    State s = kStartRows.state[RowOf(yy_start)];
    State ls = kFastJam;
    char *lp = cp;
    const bool jammed = in_place ? WalkFrom<true, false>(rescan, s, cp, first, yy_scan_pos, ls, lp)
                                 : WalkFrom<true>(rescan, s, cp, first, yy_scan_pos, ls, lp);
    if (!jammed) return WalkOn(s, cp, ls, lp);
    return Finish(ls, lp);
}

// The first call: the buffer and the start state, then the first token.
// Also the first call after a text given in mid-scan replaced the storage
// that the token before lay in: that storage goes now.
int CMyLexer::Start() {
    if (yy_init == 2) {
        std::string().swap(retired);
        yy_init = 0;
    } else if (!SetUp()) {
        return TOKEN_END;
    } else if (mark_at_start && in_place && yy_start == YYStartOf(INITIAL) &&
               StartsWithByteOrderMark(yy_scan_pos,
                                       static_cast<std::size_t>(text_end - yy_scan_pos))) {
        // The byte-order mark of a whole text: no part of the formula.
        MakeCurrent(yy_scan_pos, yy_scan_pos + kByteOrderMarkLength);
        return TOKEN_SPACE;
    }
    return YYLex();
}

// The rest of a match that has reached an accelerated state s at cp, with
// the last accepting state ls before it.
int CMyLexer::WalkOn(std::ptrdiff_t s, char *cp, std::ptrdiff_t ls, char *lp) {
    std::int32_t last_state = static_cast<std::int32_t>(ls);
    Walk(rescan, s, cp, *cp, yy_scan_pos, last_state, lp);
    return Finish(last_state, lp);
}

// Backs up to the last accepting state (flex's yy_find_action), makes the
// token current and runs the rule, for the match that began at yy_scan_pos.
inline int CMyLexer::Finish(std::ptrdiff_t last_state, char *last_pos) {
    char *bp = yy_scan_pos;
    const int act = AcceptOf(last_state);
    if (__builtin_expect(last_pos - bp > kMaxBufferSize, 0) && TooLong(act, last_pos - bp))
        return TokenTooLong();
    MakeCurrent(bp, last_pos);
    if (act >= 1 && act <= kLastRule) return RunRule(act);
    yy_last_accepting_state = static_cast<std::int32_t>(last_state);
    yy_last_accepting_pos = last_pos;
    return Resume(act, bp, last_pos);
}

// False when the scan has failed, now or before (yy_init stays set after a
// failure, so that every later YYLex comes here and ends at once).
bool CMyLexer::SetUp() {
    if (failure) return false;
    Begin(Condition());                  // INITIAL unless a condition was begun before
    yy_last_accepting_state = kFastJam;  // no accepting state yet (its action is 0)
    KeywordsChanged();
    if (in_place) {
        // The text as it lies, with its end marker; or the bytes given.
        if (text_end == nullptr) {
            if (lex_string.empty()) {
                yy_scan_pos = no_text;
                text_end = no_text;
            } else {
                yy_scan_pos = lex_string.data();
                text_end = &lex_string.back();
            }
        }
        yytext = yy_scan_pos;
        yy_hold_char = *yy_scan_pos;
    } else {
        yy_current_buffer = YY_CMyLexer_CREATE_BUFFER(kInitialBufferSize);
        if (yy_current_buffer == nullptr) return false;
        LoadBufferState();
    }
    yy_init = 0;
    return true;
}

void CMyLexer::Begin(StartCondition condition) { yy_start = YYStartOf(condition); }

void CMyLexer::Fail(ScanFailure what) {
    FatalError(MessageOf(what));
    EndScan(what);
}

void CMyLexer::EndScan(ScanFailure what) {
    if (!failure) failure = what;
    // Give the memory back at once: the host may be short of it.
    DeleteBuffer(yy_current_buffer);
    std::string().swap(lex_string);
    std::string().swap(retired);
    read_pos = 0;
    text_end = nullptr;
    yy_scan_pos = nullptr;
    yy_last_accepting_pos = nullptr;
    yytext = failed_text;
    yyleng = 0;
    yy_init = 1;
}

// yyleng is 32-bit, and a token may be kMaxBufferSize bytes long.  A match of
// the end of the buffer holds the end marker too, one byte more than the
// token it ends (a token that ends the text).
bool CMyLexer::TooLong(int act, std::ptrdiff_t matched) {
    return matched > kMaxBufferSize + (act == kEndOfBuffer ? 1 : 0);
}

// Only a text scanned in place can hold a longer token (a buffer stops
// growing before): that ends the scan as the full buffer does.
__attribute__((noinline)) int CMyLexer::TokenTooLong() {
    Fail(ScanFailure::kBufferOverflow);
    return TOKEN_END;
}

inline void CMyLexer::MakeCurrent(char *bp, char *cp) {
    // NUL-terminate the token in place.
    yytext = bp;
    yyleng = static_cast<std::int32_t>(cp - bp);
    yy_hold_char = *cp;
    *cp = '\0';
    yy_scan_pos = cp;
}

// The rule actions in the form the dispatch wants: the code a rule returns
// when no keyword set is loaded, whether the keyword sets may change it,
// and the start state it enters, or a mask that keeps the one in force.
// Derived from yy_rule_action when compiling, in two tables:
// kOutcomes.looked_up for a scanner whose keyword sets hold words,
// kOutcomes.plain (no lookup at all) for one whose sets are empty.  Four
// bytes, so that a rule's entry is reached by one scaled index.
struct alignas(4) Outcome {
    std::int8_t code;
    std::uint8_t looks_up;  // 1: the name's code comes from the keyword sets
    std::uint8_t start;     // a start state (1, 3, 5), or 0 when kept
    std::int8_t keep;       // -1: the start state stays; 0: `start` replaces it

    // The start state after the rule, from yy_start before it, without a
    // branch: which rule matched follows no pattern a predictor could learn.
    std::int32_t After(std::int32_t yy_start) const { return (yy_start & keep) | start; }
};

namespace {

struct Outcomes {
    Outcome looked_up[kLastRule + 1];
    Outcome plain[kLastRule + 1];
    constexpr Outcomes() : looked_up(), plain() {
        for (int act = 0; act <= kLastRule; ++act) {
            const RuleAction &rule = yy_rule_action[act];
            Outcome &o = looked_up[act];
            o.looks_up = rule.code == kNameLookup ? 1 : 0;
            o.code = static_cast<std::int8_t>(o.looks_up ? int{TOKEN_NAME} : int{rule.code});
            o.keep = rule.condition == kKeepCondition ? -1 : 0;
            o.start = static_cast<std::uint8_t>(o.keep ? 0 : YYStartOf(rule.condition));
            plain[act] = o;
            plain[act].looks_up = 0;
        }
    }
};

constexpr Outcomes kOutcomes;

}  // namespace

void CMyLexer::KeywordsChanged() {
    outcomes = keywords[0].empty() && keywords[1].empty() ? kOutcomes.plain : kOutcomes.looked_up;
}

inline int CMyLexer::RunRule(int act) {
    const Outcome &outcome = outcomes[act];
    // Only names on a scanner with keyword sets branch off.
    yy_start = outcome.After(yy_start);
    if (outcome.looks_up) return NameCode(yytext, static_cast<std::size_t>(yyleng));
    return outcome.code;
}

// Carries on from the dispatch of `act` on the current token (bp to cp):
// the paths of the engine that a match takes only now and then.
int CMyLexer::Resume(int act, char *bp, char *cp) {
    State s;
    goto dispatch;
    for (;;) {  // one match attempt per turn; only the default action loops
        cp = yy_scan_pos;
        *cp = yy_hold_char;
        bp = cp;
        s = kStartRows.state[RowOf(yy_start)];
        rescan.len = 0;
        yy_last_accepting_pos = bp;

    walk:
        Walk(rescan, s, cp, *cp, bp, yy_last_accepting_state, yy_last_accepting_pos);
        // Back up to the last accepting state.
        cp = yy_last_accepting_pos;
        s = yy_last_accepting_state;

    find_action:
        act = AcceptOf(s);
        if (TooLong(act, cp - bp)) return TokenTooLong();
        MakeCurrent(bp, cp);

    dispatch:
        if (act >= 1 && act <= kLastRule) return RunRule(act);
        if (act == 0) {
            // Only after a refill that found the input dry: the held bytes
            // end in a non-accepting state, so fall back to the last
            // accepting one that RescanToken recorded.
            *cp = yy_hold_char;
            cp = yy_last_accepting_pos;
            s = yy_last_accepting_state;
            goto find_action;
        }
        if (act == kEndOfBuffer) {
            // flex's YY_END_OF_BUFFER case.  cp is just past the first end
            // marker.
            const std::int32_t matched = static_cast<std::int32_t>(cp - yytext) - 1;
            *cp = yy_hold_char;
            switch (RefillBuffer()) {
            case REFILL_CONTINUE:
                yy_scan_pos = yytext + matched;
                s = RescanToken();
                cp = yy_scan_pos;
                bp = yytext;
                goto walk;
            case REFILL_LAST_MATCH:
                yy_scan_pos = HeldEnd();
                s = RescanToken();
                cp = yy_scan_pos;
                bp = yytext;
                goto find_action;
            case REFILL_END_OF_FILE:
                Wrap();
                yy_scan_pos = yytext;
                yy_hold_char = '\0';  // the end marker where the next match starts
                act = kEndOfBuffer + 1 + Condition();
                goto dispatch;
            case REFILL_FAILED: return TOKEN_END;
            }
        }
        if (act > kEndOfBuffer && act <= kEndOfBuffer + kNumConditions) return TOKEN_END;
        if (act == kDefaultAction) {
            // No rule matched: unreachable with a total rule table.
            Echo();
            continue;
        }
        Fail(ScanFailure::kNoActionFound);
        return TOKEN_END;
    }
}

// The state the automaton reaches over the partial token after a refill
// (flex's yy_get_previous_state).
int CMyLexer::RescanToken() {
    // The automaton is deterministic, so the state over the bytes already
    // rescanned for this attempt is still valid: resume after them.
    State s = kStartRows.state[RowOf(yy_start)];
    char *p = yytext;
    const std::int32_t held = static_cast<std::int32_t>(yy_scan_pos - yytext);
    if (rescan.len > 0 && rescan.len <= held) {
        s = rescan.state;
        p = yytext + rescan.len;
        if (rescan.accepting_len >= 0) {
            yy_last_accepting_state = rescan.accepting_state;
            yy_last_accepting_pos = yytext + rescan.accepting_len;
        }
    } else {
        rescan.accepting_len = -1;
    }
    for (; p < yy_scan_pos; ++p) {
        // An accelerated state stays itself up to its next exit byte: over
        // the bytes before it only the last record would count.
        if (IsAccelerated(s)) {
            const std::size_t same = static_cast<std::size_t>(FindExit(p, ExitsOf(s)) - p);
            const std::size_t left = static_cast<std::size_t>(yy_scan_pos - p);
            p += (same < left ? same : left - 1);
        }
        if (IsAccepting(s)) {
            yy_last_accepting_state = static_cast<std::int32_t>(s);
            yy_last_accepting_pos = p;
            rescan.accepting_state = static_cast<std::int32_t>(s);
            rescan.accepting_len = static_cast<std::int32_t>(p - yytext);
        }
        s = Next(s, ClassOf(*p));
    }
    rescan.len = held;
    rescan.state = static_cast<std::int32_t>(s);
    return static_cast<int>(s);
}

__attribute__((noinline)) int CMyLexer::NameCode(const char *name, std::size_t length) const {
    // IsKeyword(0, name), then IsKeyword(1, name), without measuring the
    // name's length again: the match gave it.
    const std::uint32_t hash = KeywordSet::HashUpperCased(name, length);
    if (keywords[0].ContainsUpperCased(name, length, hash)) return TOKEN_KEYWORD1;
    if (keywords[1].ContainsUpperCased(name, length, hash)) return TOKEN_KEYWORD2;
    return TOKEN_NAME;
}

// Many tokens in one call, for callers that pay for every call.  The match
// is YYLex's, the compiled form's, in a loop that keeps the scan position and
// the start state in registers and makes no token current (no NUL after it,
// no yytext) but the last one; only what YYLex does now and then (the end
// of the text, a failure) goes through YYLex itself.
std::size_t CMyLexer::ScanTokens(unsigned char *codes, std::size_t *offsets, std::size_t *lengths,
                                 std::size_t capacity, const char *origin) {
    std::size_t n = 0;
    while (n < capacity) {
        if (yy_init == 0) {
            char *cp = yy_scan_pos;
            *cp = yy_hold_char;
            char *last = nullptr;  // the start of the last token written
            // Whether names are looked up in the keyword sets.
            const bool looks_up = outcomes == kOutcomes.looked_up;
            // The start state in registers: a store and a load of it from
            // one token to the next would sit on the path that bounds the
            // loop.  (A walk that meets the end marker leaves the rest to
            // YYLex, which begins the rescan record afresh.)
            std::int32_t start = yy_start;
            // One token a turn; false when the match is no plain rule's,
            // which YYLex then makes again.
            auto token = [&](char *bp, char *end, int act, int code, int next)
                             __attribute__((always_inline))
                                 ->bool {
                if (__builtin_expect(act < 1 || act > kLastRule || end - bp > kMaxBufferSize, 0))
                    return false;
                if (next != 0) start = next;
                const std::size_t length = static_cast<std::size_t>(end - bp);
                // Without keyword sets a name's code needs no branch.
                int c = code == kNameLookup ? int{TOKEN_NAME} : code;
                if (looks_up && code == kNameLookup) c = NameCode(bp, length);
                codes[n] = static_cast<unsigned char>(c);
                if (offsets != nullptr) offsets[n] = static_cast<std::size_t>(bp - origin);
                if (lengths != nullptr) lengths[n] = length;
                cp = end;
                last = bp;
                return true;
            };
            for (; n < capacity; ++n) {
                char *const bp = cp;
                if (!compiled::Scan(
                        kStartRows.state[RowOf(start)], bp, compiled::NoVisit{},
                        [&](char *end, int act, int code, int next) __attribute__((always_inline)) {
                            return token(bp, end, act, code, next);
                        }))
                    break;
            }
            // Where YYLex would have left the scan: the last token current,
            // or, when none was written, the next match's start held.
            yy_start = start;
            yy_hold_char = *cp;
            yy_scan_pos = cp;
            if (last != nullptr) {
                yytext = last;
                yyleng = static_cast<std::int32_t>(cp - last);
                *cp = '\0';
            }
            if (n == capacity) break;
        }
        const int code = YYLex();
        if (code == TOKEN_END) break;
        codes[n] = static_cast<unsigned char>(code);
        if (offsets != nullptr) offsets[n] = static_cast<std::size_t>(yytext - origin);
        if (lengths != nullptr) lengths[n] = static_cast<std::size_t>(yyleng);
        ++n;
    }
    return n;
}

}  // namespace formulalex
