// Random formulas for the differential and thread tests: token soup drawn
// from the pieces the rules care about (fixed words in any case, colours by
// value, thicknesses, names with GBK and UTF-8 characters, numbers and
// malformed numbers, operators, marks, strings, brace and line comments,
// blanks, stray bytes), and mutations of such formulas.  Deterministic for
// a given seed.
#ifndef FORMULALEX_TESTS_FORMULA_GENERATOR_H
#define FORMULALEX_TESTS_FORMULA_GENERATOR_H

#include <random>
#include <string>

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

#endif
