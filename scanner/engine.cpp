// The matching engine: finds the longest prefix of the remaining input that
// a rule matches, by walking the compressed DFA until it jams and backing up
// to the last accepting state, then runs the winning rule's action.
//
// The input arrives in chunks (RefillBuffer, input_buffer.cpp).  A match
// that runs into the end of the held bytes meets the NUL end marker, which
// leads to the end-of-buffer action: refill, then either carry on walking
// the same token over the new bytes, settle for what is held (input dry), or
// report the end of the text.
#include <cstddef>
#include <cstdint>

#include "scanner.h"
#include "tables.h"

namespace formulalex {

using namespace tables;

namespace {

constexpr int kNumConditions = 3;

// Walks from state s at cp until the automaton jams, recording the last
// accepting state and the position just past the text it accepts.  Kept in
// locals: this loop is where a scanner spends its time.
inline char *Walk(int s, char *cp, std::int32_t &last_state, char *&last_pos) {
    std::int32_t ls = last_state;
    char *lp = last_pos;
    do {
        const unsigned c = ClassOf(*cp);
        if (yy_accept[s] != 0) {
            ls = s;
            lp = cp;
        }
        s = Next(s, c);
        ++cp;
    } while (s != kJamState);
    last_state = ls;
    last_pos = lp;
    return cp;
}

}  // namespace

int CMyLexer::YYLex() {
    if (yy_init) {
        if (yy_start == 0) yy_start = 2 * INITIAL + 1;
        yy_current_buffer = YY_CMyLexer_CREATE_BUFFER(kInitialBufferSize);
        LoadBufferState();
        yy_init = 0;
    }

    char *cp;
    char *bp;
    int s;
    int act;
    for (;;) {  // one match attempt per turn; only the default action loops
        cp = yy_scan_pos;
        *cp = yy_hold_char;
        bp = cp;
        s = yy_start;
        rescan_len = 0;

    walk:
        Walk(s, cp, yy_last_accepting_state, yy_last_accepting_pos);
        // Back up to the last accepting state.
        cp = yy_last_accepting_pos;
        s = yy_last_accepting_state;

    find_action:
        act = yy_accept[s];
        // Make the token current: NUL-terminate it in place.
        yytext = bp;
        yyleng = static_cast<std::int32_t>(cp - bp);
        yy_hold_char = *cp;
        *cp = '\0';
        yy_scan_pos = cp;

    dispatch:
        if (act >= 1 && act <= kLastRule) {
            const RuleAction &rule = yy_rule_action[act];
            if (rule.condition != kKeepCondition) yy_start = 2 * rule.condition + 1;
            return rule.code == kNameLookup ? NameCode() : rule.code;
        }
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
            // cp is just past the first end marker.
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
                yy_scan_pos = yy_current_buffer->ch_buf + yy_n_chars;
                s = RescanToken();
                cp = yy_scan_pos;
                bp = yytext;
                goto find_action;
            case REFILL_END_OF_FILE:
                Wrap();
                yy_scan_pos = yytext;
                act = kEndOfBuffer + 1 + (yy_start - 1) / 2;
                goto dispatch;
            }
        }
        if (act > kEndOfBuffer && act <= kEndOfBuffer + kNumConditions) return TOKEN_END;
        if (act == kDefaultAction) {
            // No rule matched: unreachable with a total rule table.
            Echo();
            continue;
        }
        FatalError("fatal flex scanner internal error--no action found");
    }
}

int CMyLexer::RescanToken() {
    // The automaton is deterministic, so the state over the bytes already
    // rescanned for this attempt is still valid: resume after them.
    int s = yy_start;
    char *p = yytext;
    const std::int32_t held = static_cast<std::int32_t>(yy_scan_pos - yytext);
    if (rescan_len > 0 && rescan_len <= held) {
        s = rescan_state;
        p = yytext + rescan_len;
        if (rescan_accepting_len >= 0) {
            yy_last_accepting_state = rescan_accepting_state;
            yy_last_accepting_pos = yytext + rescan_accepting_len;
        }
    } else {
        rescan_accepting_len = -1;
    }
    for (; p < yy_scan_pos; ++p) {
        if (yy_accept[s] != 0) {
            yy_last_accepting_state = s;
            yy_last_accepting_pos = p;
            rescan_accepting_state = s;
            rescan_accepting_len = static_cast<std::int32_t>(p - yytext);
        }
        s = Next(s, ClassOf(*p));
    }
    rescan_len = held;
    rescan_state = s;
    return s;
}

int CMyLexer::NameCode() const {
    // Both name rules share this action.  With both sets empty, as on the
    // tokenizer road, there is nothing to look up.
    if (keywords[0].empty() && keywords[1].empty()) return TOKEN_NAME;
    if (IsKeyword(0, yytext)) return TOKEN_KEYWORD1;
    if (IsKeyword(1, yytext)) return TOKEN_KEYWORD2;
    return TOKEN_NAME;
}

}  // namespace formulalex
