// SPDX-License-Identifier: MIT
// Writes the compiled form of the automaton (src/scanner/compiled.inc) from
// its fast form in src/scanner/tables.inc: the same states and transitions
// as code, one label per state.
//
//   - Each state's byte switch is a tree of compares over runs of bytes that
//     lead to the same state, never a jump table, so the code a compiler
//     makes of it does not hang on its choice of tables.
//   - The back-up position is recorded only on the edges that leave an
//     accepting state for a non-accepting one: on the other edges the last
//     accepting state is either the one the walk is in or the one recorded.
//   - Where the automaton jams, the match is known: an accepting state jams
//     into its own rule, whose token code and start state are written there;
//     a non-accepting one backs up to the one recorded.
//   - An accelerated state (a comment's or a string's body) skips to the
//     first of its exit bytes (FindExit); a state that stays itself on many
//     bytes, a name's, skips over a run of them (SkipRun).
//
// Built and run by the target regen_compiled; the test compiled_up_to_date
// fails while the committed file differs from what this writes now.
#include <cstddef>
#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

#include "scanner/tables.h"

namespace {

using namespace formulalex::tables;

constexpr int kStates = static_cast<int>(std::size(yy_fast_next)) / kFastWidth;
// A state that stays itself on at least this many bytes skips over runs of
// them.  Only a name's states do: comments' and strings' bodies are
// accelerated states, which search for their few exits instead.
constexpr int kRunBytes = 32;
constexpr int kMaxRunRanges = 8;

// The row of state `id` (the fast form numbers states by row offset).
std::size_t RowOf(int id) { return static_cast<std::size_t>(id) * kFastWidth; }
int Target(int id, int byte) { return yy_fast_next[RowOf(id) + 1 + yy_ec[byte]] / kFastWidth; }
int Action(int id) { return yy_fast_next[RowOf(id)]; }
bool Accepting(int id) { return id * kFastWidth < kFastAcceptLimit; }
bool Accelerated(int id) { return id * kFastWidth < kFastAccelLimit; }
constexpr int kJam = kFastJam / kFastWidth;

struct Run {
    int first, last, target;  // bytes first to last lead to target
};

// The bytes that cannot be the current byte where a state's tree is read,
// since what comes before it has passed them (a skip, the start's look at
// the bytes that are a token by themselves): the tree may send them anywhere.
using Bytes = std::bitset<256>;

// The runs of bytes by target; a byte that does not matter joins the run
// before it (or, at the start, the one after it).
std::vector<Run> RunsOf(int id, const Bytes &any = Bytes()) {
    std::vector<Run> runs;
    for (int byte = 0; byte < 256; ++byte) {
        if (any[static_cast<std::size_t>(byte)]) {
            if (!runs.empty()) runs.back().last = byte;
            continue;
        }
        const int t = Target(id, byte);
        if (!runs.empty() && runs.back().target == t) runs.back().last = byte;
        else if (runs.empty()) runs.push_back({0, byte, t});
        else runs.push_back({byte, byte, t});
    }
    return runs;
}

// How often a byte is taken to come, for the shape of the trees: a text is
// mostly printable ASCII, blanks and line ends.
int WeightOf(int byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r' ? 16 : 1;
}

std::string Indent(int depth) { return std::string(static_cast<std::size_t>(4 * depth), ' '); }

std::string Hex(int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// The end of a match of action `act` at cp: the rule's code and start state
// written out (one place for every state that jams into the rule).
std::string Accept(int act) {
    if (act < 1 || act > kLastRule) return "return done(cp, " + std::to_string(act) + ", 0, 0);";
    const RuleAction &rule = yy_rule_action[act];
    const int start = rule.condition == kKeepCondition ? 0 : formulalex::YYStartOf(rule.condition);
    return "return done(cp, " + std::to_string(act) + ", " + std::to_string(rule.code) + ", " +
           std::to_string(start) + ");";
}

// The actions whose label an edge goes to.
std::bitset<256> accepted;

// What the walk does on leaving state `id` for `target` at cp.
std::string Edge(int id, int target) {
    if (target == kJam) {
        if (!Accepting(id)) return "goto back_up;";
        accepted.set(static_cast<std::size_t>(Action(id)));
        return "goto accept" + std::to_string(Action(id)) + ";";
    }
    std::string code;
    if (Accepting(id) && !Accepting(target))
        code = "lp = cp; la = " + std::to_string(Action(id)) + "; ";
    return code + "++cp; goto s" + std::to_string(target) + ";";
}

// The compare tree over runs[lo, hi): each compare splits the weight of the
// bytes that matter in halves, as near as the runs allow.
void Tree(std::string &out, int id, const std::vector<Run> &runs, const Bytes &any, std::size_t lo,
          std::size_t hi, int depth) {
    if (hi - lo == 1) {
        out += Indent(depth) + Edge(id, runs[lo].target) + "\n";
        return;
    }
    std::vector<long> weight(hi - lo + 1, 0);
    for (std::size_t i = lo; i < hi; ++i) {
        long w = 0;
        for (int b = runs[i].first; b <= runs[i].last; ++b)
            if (!any[static_cast<std::size_t>(b)]) w += WeightOf(b);
        weight[i - lo + 1] = weight[i - lo] + w;
    }
    std::size_t mid = lo + 1;
    for (std::size_t m = lo + 1; m < hi; ++m) {
        const long total = weight[hi - lo];
        auto off = [&](std::size_t at) {
            const long left = weight[at - lo];
            return left * 2 > total ? left * 2 - total : total - left * 2;
        };
        if (off(m) < off(mid)) mid = m;
    }
    out += Indent(depth) + "if (c < " + Hex(runs[mid].first) + ") {\n";
    Tree(out, id, runs, any, lo, mid, depth + 1);
    out += Indent(depth) + "} else {\n";
    Tree(out, id, runs, any, mid, hi, depth + 1);
    out += Indent(depth) + "}\n";
}

std::string Escaped(const char *bytes) {
    std::string out;
    for (const char *p = bytes; *p != '\0'; ++p) {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned char>(*p));
        out += text;
    }
    return out;
}

// The ranges of bytes on which `id` stays itself, when they are many.
std::vector<Run> RunSetOf(int id) {
    if (Accelerated(id)) return {};
    std::vector<Run> ranges;
    int count = 0;
    for (const Run &r : RunsOf(id))
        if (r.target == id) {
            ranges.push_back(r);
            count += r.last - r.first + 1;
        }
    if (count < kRunBytes || ranges.size() > kMaxRunRanges || Target(id, 0) == id) return {};
    return ranges;
}

// Whether any edge leads into `id`.
bool Entered(int id) {
    for (int from = 0; from < kStates; ++from)
        if (from != kJam)
            for (int byte = 0; byte < 256; ++byte)
                if (Target(from, byte) == id) return true;
    return false;
}

// For a start state that no edge enters: the rule of each byte that is a
// whole token by itself (0 for the others).  Such a byte leads to a rule's
// accepting state that jams on every byte but NUL, which leads to the end of
// the buffer, an accepting state that jams on the second marker.  The start
// looks these bytes up instead of walking their tree; `eob` is the action
// of the end of the buffer.
std::vector<int> AloneOf(int id, int &eob) {
    std::vector<int> alone(256, 0);
    if (Entered(id) || Accelerated(id) || !RunSetOf(id).empty()) return alone;
    for (int byte = 1; byte < 256; ++byte) {
        const int t = Target(id, byte);
        const int act = Action(t);
        if (t == kJam || act < 1 || act > kLastRule) continue;
        bool by_itself = true;
        for (int b = 1; b < 256 && by_itself; ++b) by_itself = Target(t, b) == kJam;
        const int e = Target(t, 0);
        if (!by_itself || e == kJam || !Accepting(e) || Target(e, 0) != kJam) continue;
        if (eob != 0 && Action(e) != eob) continue;
        eob = Action(e);
        alone[static_cast<std::size_t>(byte)] = act;
    }
    return alone;
}

// The bytes that the tree of `id` never sees: those a skip passes, and those
// that the start looks up.
Bytes PassedBy(int id, const std::vector<int> &alone) {
    Bytes any;
    if (Accelerated(id)) {
        any.set();
        any.reset(0);
        for (const char *p = yy_fast_exits[id]; *p != '\0'; ++p)
            any.reset(static_cast<unsigned char>(*p));
    }
    for (const Run &r : RunSetOf(id))
        for (int b = r.first; b <= r.last; ++b) any.set(static_cast<std::size_t>(b));
    for (int b = 0; b < 256; ++b)
        if (alone[static_cast<std::size_t>(b)] != 0) any.set(static_cast<std::size_t>(b));
    return any;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compile_automaton OUTPUT\n");
        return 2;
    }
    std::string out =
        "// SPDX-License-Identifier: MIT\n"
        "// The compiled form of the automaton, written by src/rules/compile_automaton.cpp\n"
        "// from the fast form in tables.inc.\n"
        "// Do not edit: regenerate it (target regen_compiled).\n\n";

    // The run sets, and the list of them (for the tests).
    std::string list;
    for (int id = 0; id < kStates; ++id) {
        const std::vector<Run> ranges = RunSetOf(id);
        if (ranges.empty()) continue;
        list += "&kRun" + std::to_string(id) + ", ";
        out += "inline constexpr RunSet kRun" + std::to_string(id) + " = {" +
               std::to_string(ranges.size()) + ", {";
        for (std::size_t i = 0; i < ranges.size(); ++i)
            out += std::string(i ? ", " : "") + "{" + Hex(ranges[i].first) + ", " +
                   std::to_string(ranges[i].last - ranges[i].first + 1) + "}";
        out += "}};\n";
    }
    out += "inline constexpr const RunSet *kRunSets[] = {" + list + "};\n\n";

    // The start states, and the bytes that are a token by themselves there.
    std::vector<int> starts;
    std::vector<std::vector<int>> alone(static_cast<std::size_t>(kStates),
                                        std::vector<int>(256, 0));
    int eob = 0;
    for (int k = 0; k < 3; ++k) {
        const int id = yy_fast_state[formulalex::YYStartOf(k)] / kFastWidth;
        starts.push_back(id);
        alone[static_cast<std::size_t>(id)] = AloneOf(id, eob);
        bool any = false;
        for (int a : alone[static_cast<std::size_t>(id)]) any = any || a != 0;
        if (!any) continue;
        out += "// The rule of each byte that is a token by itself in state " +
               std::to_string(id * kFastWidth) + ".\n";
        out += "inline constexpr std::uint8_t kAlone" + std::to_string(id) + "[256] = {";
        for (int b = 0; b < 256; ++b)
            out +=
                std::string(b % 16 == 0 ? "\n   " : "") + " " +
                std::to_string(alone[static_cast<std::size_t>(id)][static_cast<std::size_t>(b)]) +
                ",";
        out += "\n};\n";
    }
    auto has_alone = [&](int id) {
        for (int a : alone[static_cast<std::size_t>(id)])
            if (a != 0) return true;
        return false;
    };

    out +=
        "\n// The match that starts in state `start` (a row offset of the fast form) at\n"
        "// cp, handed to done(end, act, code, start) where it ends: the token runs to\n"
        "// end, act is the action of the last accepting state (0 when none was met),\n"
        "// and for a rule (1 to kLastRule) code is the code it returns (kNameLookup:\n"
        "// the keyword sets decide) and start the start state it enters (0: the one\n"
        "// in force stays); the scan returns what done returns.  visit(state, cp) is\n"
        "// called in every state the walk enters, before its byte is read.  Always\n"
        "// inlined, done with it: the scan is the loop of its callers, and each end\n"
        "// of a match hands them constants.\n"
        "template <typename Visit, typename Done>\n"
        "__attribute__((always_inline)) inline auto Scan(State start, char *cp, Visit &&visit,\n"
        "                                                Done &&done) {\n"
        "    char *lp = cp;  // just past the text of the last accepting state recorded\n"
        "    int la = 0;     // its action; 0 while none is\n"
        "    unsigned c;\n";
    // The start states first, by compares; any other state (the tests start
    // in every one) by a switch.
    for (int id : starts) {
        const std::string n = std::to_string(id);
        if (!has_alone(id)) {
            out += "    if (start == " + std::to_string(id * kFastWidth) + ") goto s" + n + ";\n";
            continue;
        }
        // The start's look at its byte: a token by itself, unless the end
        // of the buffer follows it.
        const std::string lines[] = {
            "    if (start == " + std::to_string(id * kFastWidth) + ") {",
            "        visit(start, cp);",
            "        c = static_cast<unsigned char>(*cp);",
            "        if (const int a = kAlone" + n + "[c]) {",
            "            visit(tables::Next(start, tables::ClassOf(*cp)), cp + 1);",
            "            if (cp[1] != '\\0') return done(cp + 1, a, RuleCode(a), RuleStart(a));",
            std::string(
                "            visit(tables::Next(tables::Next(start, tables::ClassOf(*cp)), ") +
                "tables::ClassOf('\\0')), cp + 2);",
            "            return done(cp + 2, " + std::to_string(eob) + ", 0, 0);",
            "        }",
            "        goto r" + n + ";",
            "    }"};
        for (const std::string &line : lines) out += line + "\n";
    }
    out += "    switch (start) {\n";
    for (int id = 0; id < kStates; ++id) {
        if (id == kJam || id == starts[0] || id == starts[1] || id == starts[2]) continue;
        out +=
            "    case " + std::to_string(id * kFastWidth) + ": goto s" + std::to_string(id) + ";\n";
    }
    out += "    default: return done(cp, 0, 0, 0);\n    }\n";

    for (int id = 0; id < kStates; ++id) {
        if (id == kJam) continue;
        const std::string n = std::to_string(id);
        if (has_alone(id)) {
            // Entered only at the start, which has read its byte.
            out += "r" + n + ":\n";
        } else {
            out += "s" + n + ":\n";
            out += "    visit(" + std::to_string(id * kFastWidth) + ", cp);\n";
            if (Accelerated(id))
                out += "    cp = FindExit(cp, \"" + Escaped(yy_fast_exits[id]) + "\");\n";
            if (!RunSetOf(id).empty()) out += "    cp = SkipRun(cp, kRun" + n + ");\n";
            out += "    c = static_cast<unsigned char>(*cp);\n";
        }
        const Bytes any = PassedBy(id, alone[static_cast<std::size_t>(id)]);
        const std::vector<Run> runs = RunsOf(id, any);
        Tree(out, id, runs, any, 0, runs.size(), 1);
    }
    // Where accepting states jam, one label for each action.
    for (int act = 0; act < 256; ++act)
        if (accepted[static_cast<std::size_t>(act)])
            out += "accept" + std::to_string(act) + ":\n    " + Accept(act) + "\n";
    out += "back_up:\n    return done(lp, la, RuleCode(la), RuleStart(la));\n}\n";

    std::FILE *f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "compile_automaton: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
