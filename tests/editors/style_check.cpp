// SPDX-License-Identifier: MIT
// Checks what the SciTE session (scite_session.sh) wrote: every snapshot's
// styles must be the scanner's styles for the snapshot's text, and its fold
// levels those of its brace comments; SciTE must have used the FORMULA
// lexer, the session's own checks must have passed, and the edit and fold
// tests must have had something to check.
//     style_check OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/expected_styles.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so callers detect absence
// by testing for empty or by comparing contents. Binary mode keeps byte offsets equal to those of
// the styles.
std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each line holds one level in hexadecimal: "2400" becomes 9216. A final newline adds no extra
// entry, but a line without hex digits makes std::stoi throw.
std::vector<int> ReadLevels(const fs::path &path) {
    std::istringstream in(Read(path));
    std::vector<int> levels;
    for (std::string line; std::getline(in, line);) levels.push_back(std::stoi(line, nullptr, 16));
    return levels;
}

int failures = 0;

// Only counts and returns, so one run reports problems from several checks; main turns the count
// into the exit status.
void Fail(const std::string &what) {
    std::fprintf(stderr, "FAIL %s\n", what.c_str());
    ++failures;
}

// Reports the first differing byte, with a little context.
void CompareStyles(const std::string &name, const std::string &text, const std::string &actual,
                   const std::string &expected) {
    // Equal sizes must be settled first, since the loop below indexes both strings with one
    // counter.
    if (actual.size() != expected.size()) {
        Fail(name + ": " + std::to_string(actual.size()) + " styles for " +
             std::to_string(expected.size()) + " bytes");
        return;
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            // The index is unsigned, so subtracting 10 from a smaller one would wrap. Byte 3 shows
            // text from 0, byte 25 from 15, up to 20 bytes.
            const std::size_t from = i < 10 ? 0 : i - 10;
            Fail(name + ": byte " + std::to_string(i) + " styled " + std::to_string(actual[i]) +
                 ", expected " + std::to_string(expected[i]) + ", near \"" + text.substr(from, 20) +
                 "\"");
            return;
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: style_check OUTPUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    if (!fs::exists(out / "done")) Fail("the session did not finish");
    if (Read(out / "lexer") != "FORMULA") Fail("SciTE used lexer \"" + Read(out / "lexer") + "\"");
    const std::string session_failures = Read(out / "failures");
    if (!session_failures.empty()) Fail("in the session: " + session_failures);
    const std::string words0 = Read(out / "keywords0"), words1 = Read(out / "keywords1");
    if (words0.empty() || words1.empty()) Fail("no keyword lists");

    int snapshots = 0, headers = 0;
    for (const auto &entry : fs::directory_iterator(out)) {
        // The .text file drives the check; its stem names the .styles and .folds files beside it.
        if (entry.path().extension() != ".text") continue;
        const std::string name = entry.path().stem().string();
        const std::string text = Read(entry.path());
        const std::string styles = Read(out / (name + ".styles"));
        const std::string expected = editor_tests::ExpectedStyles(text, words0, words1);
        CompareStyles(name, text, styles, expected);
        const std::vector<int> levels = ReadLevels(out / (name + ".folds"));
        // Levels derive from the expected styles, not the recorded ones, so a styling mismatch
        // does not shift what folding is compared with.
        const std::vector<int> expected_levels = editor_tests::ExpectedFoldLevels(text, expected);
        if (levels != expected_levels) Fail(name + ": fold levels differ");
        // Bit 0x2000 marks a fold header, so 0x2400 adds one and 0x400 adds nothing.
        for (int level : levels) headers += (level & 0x2000) != 0;
        ++snapshots;
    }
    // Without this minimum, a directory with no snapshots would pass having compared nothing.
    if (snapshots < 7) Fail("only " + std::to_string(snapshots) + " snapshots");
    if (headers == 0) Fail("no fold header in any snapshot");
    // Two missing files both read as empty and so also fail here.
    if (Read(out / "edit-1-opened.styles") == Read(out / "edit-0-original.styles"))
        Fail("opening a brace changed no style");
    std::printf("%d snapshots checked, %d fold headers, %d failures\n", snapshots, headers,
                failures);
    return failures == 0 ? 0 : 1;
}
