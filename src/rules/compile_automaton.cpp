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

int Target(int id, int byte) {
    return yy_fast_next[id * kFastWidth + 1 + yy_ec[byte]] / kFastWidth;
}
int Action(int id) { return yy_fast_next[id * kFastWidth]; }
bool Accepting(int id) { return id * kFastWidth < kFastAcceptLimit; }
bool Accelerated(int id) { return id * kFastWidth < kFastAccelLimit; }
constexpr int kJam = kFastJam / kFastWidth;

struct Run {
    int first, last, target;  // bytes first to last lead to target
};

std::vector<Run> RunsOf(int id) {
    std::vector<Run> runs;
    for (int byte = 0; byte < 256; ++byte) {
        const int t = Target(id, byte);
        if (!runs.empty() && runs.back().target == t) runs.back().last = byte;
        else runs.push_back({byte, byte, t});
    }
    return runs;
}

std::string Indent(int depth) { return std::string(static_cast<std::size_t>(4 * depth), ' '); }

std::string Hex(int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// What the walk does on leaving state `id` for `target` at cp.
std::string Edge(int id, int target) {
    if (target == kJam) {
        if (!Accepting(id)) return "goto back_up;";
        const int act = Action(id);
        if (act >= 1 && act <= kLastRule) {
            const RuleAction &rule = yy_rule_action[act];
            const int start =
                rule.condition == kKeepCondition ? 0 : formulalex::YYStartOf(rule.condition);
            return "return {cp, " + std::to_string(act) + ", " + std::to_string(rule.code) + ", " +
                   std::to_string(start) + "};";
        }
        return "return {cp, " + std::to_string(act) + ", 0, 0};";
    }
    std::string code;
    if (Accepting(id) && !Accepting(target))
        code = "lp = cp; la = " + std::to_string(Action(id)) + "; ";
    return code + "++cp; goto s" + std::to_string(target) + ";";
}

// The compare tree over runs[lo, hi).
void Tree(std::string &out, int id, const std::vector<Run> &runs, std::size_t lo, std::size_t hi,
          int depth) {
    if (hi - lo == 1) {
        out += Indent(depth) + Edge(id, runs[lo].target) + "\n";
        return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    out += Indent(depth) + "if (c < " + Hex(runs[mid].first) + ") {\n";
    Tree(out, id, runs, lo, mid, depth + 1);
    out += Indent(depth) + "} else {\n";
    Tree(out, id, runs, mid, hi, depth + 1);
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

    out +=
        "// The match that starts in state `start` (a row offset of the fast form) at\n"
        "// cp.  visit(state, cp) is called in every state the walk enters, before its\n"
        "// byte is read.\n"
        "template <typename Visit>\n"
        "inline Match Scan(State start, char *cp, Visit &&visit) {\n"
        "    char *lp = cp;  // just past the text of the last accepting state recorded\n"
        "    int la = 0;     // its action; 0 while none is\n"
        "    unsigned c;\n";
    // The start states first, by compares; any other state (the tests start
    // in every one) by a switch.
    std::vector<int> starts;
    for (int k = 0; k < 3; ++k) {
        const int id = yy_fast_state[formulalex::YYStartOf(k)] / kFastWidth;
        starts.push_back(id);
        out += "    if (start == " + std::to_string(id * kFastWidth) + ") goto s" +
               std::to_string(id) + ";\n";
    }
    out += "    switch (start) {\n";
    for (int id = 0; id < kStates; ++id) {
        if (id == kJam || id == starts[0] || id == starts[1] || id == starts[2]) continue;
        out +=
            "    case " + std::to_string(id * kFastWidth) + ": goto s" + std::to_string(id) + ";\n";
    }
    out += "    default: return {cp, 0, 0, 0};\n    }\n";

    for (int id = 0; id < kStates; ++id) {
        if (id == kJam) continue;
        out += "s" + std::to_string(id) + ":\n";
        out += "    visit(" + std::to_string(id * kFastWidth) + ", cp);\n";
        if (Accelerated(id))
            out += "    cp = FindExit(cp, \"" + Escaped(yy_fast_exits[id]) + "\");\n";
        if (!RunSetOf(id).empty()) out += "    cp = SkipRun(cp, kRun" + std::to_string(id) + ");\n";
        out += "    c = static_cast<unsigned char>(*cp);\n";
        const std::vector<Run> runs = RunsOf(id);
        Tree(out, id, runs, 0, runs.size(), 1);
    }
    out += "back_up:\n    return {lp, la, CodeOf(la), StartOf(la)};\n}\n";

    std::FILE *f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "compile_automaton: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
