// Deterministic test texts for the benchmarks and the agreement check: the
// same arguments always give the same bytes, on every machine.
#ifndef FORMULALEX_BENCH_CORPUS_H
#define FORMULALEX_BENCH_CORPUS_H

#include <cstddef>
#include <string>
#include <vector>

namespace corpus {

// Indicator formulas as people write them: assignments and outputs, nested
// function calls, operators, numbers (integer, decimal, hexadecimal),
// colour, style and thickness words, brace and line comments, strings, and
// names in ASCII, GBK and UTF-8; CRLF and LF line ends.  Exactly `size`
// bytes (the last statement is cut off).
std::string Realistic(std::size_t size);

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

// "1KB", "64KB", "1MB", "16MB", or the byte count.
std::string SizeName(std::size_t size);

}  // namespace corpus

#endif
