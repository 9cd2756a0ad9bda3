// SPDX-License-Identifier: MIT
// The formula generator of the tests, the benchmarks and the agreement
// check, in two modes, each deterministic for its seed on every machine:
//
// - formulas::Generator, token soup for the differential and thread tests:
//   pieces the rules care about (fixed words in any case, colours by value,
//   thicknesses, names with GBK and UTF-8 characters, numbers and malformed
//   numbers, operators, marks, strings, brace and line comments, blanks,
//   stray bytes), and mutations of such formulas;
// - corpus::, the benchmarks' texts: indicator formulas as people write them
//   and adversarial texts, of exact sizes, the same bytes on every run.
//
// The two modes draw from different generators and word tables: the
// benchmark figures and the differential test's findings stay comparable
// with earlier runs only as long as each mode's bytes stay as they are.
#ifndef FORMULALEX_TESTS_SUPPORT_FORMULA_GENERATOR_H
#define FORMULALEX_TESTS_SUPPORT_FORMULA_GENERATOR_H

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// ---- Token soup (formula_generator.cpp) ----

namespace formulas {

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // A formula of about `pieces` pieces; no NUL byte.
    std::string Formula(int pieces);
    // `text` with one to four random edits: bytes changed, inserted,
    // deleted or repeated, pieces spliced in.  May hold NUL bytes.
    std::string Mutate(std::string text);
    // A space-separated word list: upper-case names this generator makes,
    // with now and then an empty entry, a lower-case entry or a stray byte.
    std::string WordList(int words);

    unsigned Below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(rng_() % n); }
    std::mt19937 &rng() { return rng_; }

private:
    std::string Piece();
    std::string Name();
    std::string Number();
    std::string Digits(int n);
    std::string RandomCase(const std::string &word);

    std::mt19937 rng_;
};

}  // namespace formulas

// ---- The benchmarks' texts (corpus.cpp) ----

namespace corpus {

// Indicator formulas as people write them: assignments and outputs, nested
// function calls, operators, numbers (integer, decimal, hexadecimal),
// colour, style and thickness words, brace and line comments, strings, and
// names in ASCII, GBK and UTF-8; CRLF and LF line ends.  Exactly `size`
// bytes (the last statement is cut off).
std::string Realistic(std::size_t size);

// Formulas of names, calls and numbers in ASCII, with `//` comments (whole
// lines and after statements) and brace comments of one to four lines, CRLF
// and LF line ends about half each: the mix of a host's own measurements.
// Exactly `size` bytes.
std::string Mixed(std::size_t size);

// Formulas as a file of indicators holds them: statements with no blanks
// between tokens, short names and parameters, names in GBK and UTF-8, few
// comments and strings; about 1.9 bytes a token, most tokens one byte long.
// Exactly `size` bytes.
std::string Dense(std::size_t size);

// Adversarial texts of exactly `size` bytes:
std::string HugeComment(std::size_t size);    // "{", one comment body, "}"
std::string HighBytes(std::size_t size);      // bytes 0x80 to 0xFF only
std::string OneByteTokens(std::size_t size);  // every token one byte long

// Keyword lists for the editor road: the function names (set 0) and the
// price-series names (set 1) that the realistic formulas use.
const char *FunctionWords();
const char *SeriesWords();

// `count` distinct upper-case words separated by single spaces, different
// for each `seed`.
std::string WordList(std::size_t count, unsigned seed);

struct Text {
    std::string name;  // e.g. "realistic/1MB"
    std::string bytes;
};

// The realistic corpus at each of `realistic_sizes`, then the three
// adversarial ones at `adversarial_size`.
std::vector<Text> Suite(const std::vector<std::size_t> &realistic_sizes,
                        std::size_t adversarial_size);

// The texts a host meets, at `size` bytes each: the mixed corpus, the
// dense one and one brace comment ("mixed/4MB", "dense/4MB",
// "huge_comment/4MB").
std::vector<Text> HostSuite(std::size_t size);

// "1KB", "64KB", "1MB", "16MB", or the byte count.
std::string SizeName(std::size_t size);

}  // namespace corpus

#endif
