// SPDX-License-Identifier: MIT
// The benchmarks' corpora: realistic formulas and adversarial texts, deterministic.
#include "support/formula_generator.h"

#include <cstdint>

namespace corpus {

namespace {

// splitmix64: small, fast, and the same everywhere.
class Random {
public:
    // The seed becomes the state unmixed. Next() steps the state before mixing it, so a seed of 0
    // works like the others.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state advances by an odd constant modulo 2^64, so it visits all 2^64 values before
    // repeating, and the wrap of the unsigned sums and products is intended. The shifts and
    // multiplications scramble a copy only; the state itself stays a plain counter.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Yields 0 to n - 1 from one draw. `n` must not be 0, as the remainder would be undefined.
    unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
    // True for `percent` of the hundred values: Chance(60) holds for 0 to 59 and fails for 60 to
    // 99. It uses up one draw either way.
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // The array's length is deduced, so adding, removing or reordering a table's entries changes
    // which text a draw selects, and with it the bytes of each corpus that uses the table. An
    // entry listed twice is twice as likely.
    template <std::size_t N>
    const char *Pick(const char *const (&items)[N]) {
        return items[Below(N)];
    }

private:
    std::uint64_t state_;
};

// FormulaWriter and MixedWriter both pick from this table, so a change here alters both corpora.
// FunctionWords() repeats the same names by hand and has to be kept in step.
const char *const kFunctions[] = {"MA",     "EMA",   "SMA",   "REF",       "HHV",     "LLV",
                                  "CROSS",  "IF",    "SUM",   "COUNT",     "ABS",     "MAX",
                                  "MIN",    "STD",   "WMA",   "BARSLAST",  "SLOPE",   "AVEDEV",
                                  "FILTER", "EVERY", "EXIST", "STICKLINE", "DRAWICON"};
// Shared with MixedWriter. The lower-case "close" puts a series name in another case into the
// text.
const char *const kSeries[] = {"CLOSE", "OPEN", "HIGH", "LOW", "VOL", "AMOUNT",
                               "C",     "O",    "H",    "L",   "V",   "close"};
const char *const kColours[] = {"COLORRED",   "COLORGREEN",   "COLORBLUE",   "COLORYELLOW",
                                "COLORWHITE", "COLORMAGENTA", "COLORCYAN",   "COLORLIGRAY",
                                "colorgray",  "COLORFF00FF",  "COLOR00A0FF", "Color3D"};
const char *const kStyles[] = {"STICK",    "VOLSTICK", "COLORSTICK", "CIRCLEDOT", "LINESTICK",
                               "CROSSDOT", "POINTDOT", "NODRAW",     "DOTLINE"};
// Shared with MixedWriter, as is kNumbers below.
const char *const kOperators[] = {"+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>", "&&", "||"};
const char *const kNumbers[] = {"5",      "10", "20",  "60",   "0.98", "1.02",
                                "3.1416", ".5", "100", "0x1F", "250",  "2"};
// Names people give their lines: ASCII, GBK (code page 936) and UTF-8.
const char *const kNames[] = {"MA5",
                              "MA10",
                              "DIFF",
                              "DEA",
                              "MACD",
                              "VAR1",
                              "RSV",
                              "K_LINE",
                              "\xB6\xCC\xCF\xDF",  // GBK "short line"
                              "\xB3\xA4\xCF\xDF"
                              "2",                         // GBK "long line2"
                              "\xE7\x9F\xAD\xE7\xBA\xBF",  // UTF-8 "short line"
                              "\xE8\xB6\x8B\xE5\x8A\xBF"
                              "_A"};  // UTF-8 "trend_A"
// Used for the comments of FormulaWriter and for the body of HugeComment(). No entry may contain
// "}", which would end a brace comment early.
const char *const kWords[] = {"average",
                              "of",
                              "the",
                              "last",
                              "days",
                              "buy",
                              "sell",
                              "signal",
                              "when",
                              "price",
                              "crosses",
                              "above",
                              "\xC2\xF2\xC8\xEB"};
const char *const kStrings[] = {"'Buy'", "\"Sell\"", "'\xC2\xF2\xC8\xEB'",
                                "'\xE5\x8D\x96\xE5\x87\xBA'", "'B'"};

// Appends one statement at a time to a string it does not own. All choices come from one generator
// with a fixed seed, so the order and number of draws define the output: an extra draw anywhere
// shifts all that follows. The choices never look at the length of the string, so a shorter corpus
// is a prefix of a longer one.
class FormulaWriter {
public:
    explicit FormulaWriter(std::string &out) : out_(out) {}

    void Statement() {
        // Three cases in ten give a brace comment, a line comment or a DRAWTEXT call, which write
        // their own line ends. The other seven fall through to a named line.
        switch (rng_.Below(10)) {
        case 0: BraceComment(); return;
        case 1: LineComment(); return;
        case 2: DrawText(); return;
        default: break;
        }
        out_ += rng_.Pick(kNames);
        out_ += rng_.Chance(60) ? ":=" : ":";
        Expression(2);
        if (rng_.Chance(40)) {
            out_ += ",";
            out_ += rng_.Pick(kColours);
        }
        if (rng_.Chance(25)) {
            out_ += rng_.Chance(50) ? ",LINETHICK" : ",linethick";
            // One digit from '1' to '9': a draw of 0 gives '1' and a draw of 8 gives '9'.
            out_ += static_cast<char>('1' + rng_.Below(9));
        }
        if (rng_.Chance(20)) {
            out_ += ",";
            out_ += rng_.Pick(kStyles);
        }
        out_ += ";";
        if (rng_.Chance(15)) {
            out_ += " //";
            Words(4);
        }
        LineEnd();
    }

private:
    // One operand, then none, one or two operator and operand pairs, each number equally likely.
    // Siblings get the same depth; only calls and parentheses lower it. An operand never starts
    // with an operator character, so a "/" here cannot grow into a "//" comment.
    void Expression(int depth) {
        Operand(depth);
        for (unsigned n = rng_.Below(3); n > 0; --n) {
            Space();
            out_ += rng_.Pick(kOperators);
            Space();
            Operand(depth);
        }
    }
    // With depth left, the ten values split into 4 for a call, 3 for a series or name, 2 for a
    // number and 1 for parentheses. At depth 0 the call's share falls to the second branch, which
    // then takes 7 in ten.
    void Operand(int depth) {
        const unsigned kind = rng_.Below(10);
        if (depth > 0 && kind < 4) {
            Call(depth - 1);
        } else if (kind < 7) {
            out_ += rng_.Chance(70) ? rng_.Pick(kSeries) : rng_.Pick(kNames);
        } else if (kind < 9) {
            out_ += rng_.Pick(kNumbers);
        } else {
            out_ += "(";
            // The depth stops at 0 rather than going negative, so parentheses can still nest
            // there. The nesting dies out by chance: an expression has two operands on average and
            // one operand in ten opens a parenthesis, about 0.2 inner expressions for each outer
            // one.
            Expression(depth > 0 ? depth - 1 : 0);
            out_ += ")";
        }
    }
    // The caller has already lowered `depth`. From Expression(2) the arguments of a call are
    // written at depth 1 and those of a call inside it at depth 0, where no more calls are made,
    // so calls nest at most two deep. The one to three arguments are not matched to what the
    // function name would take.
    void Call(int depth) {
        out_ += rng_.Pick(kFunctions);
        out_ += "(";
        Expression(depth);
        for (unsigned n = rng_.Below(3); n > 0; --n) {
            out_ += ",";
            if (rng_.Chance(50)) out_ += rng_.Pick(kNumbers);
            else Expression(depth);
        }
        out_ += ")";
    }
    void DrawText() {
        out_ += rng_.Chance(50) ? "DRAWTEXT(CROSS(" : "drawtext(CROSS(";
        out_ += rng_.Pick(kNames);
        out_ += ",";
        out_ += rng_.Pick(kNames);
        out_ += "),LOW*0.98,";
        out_ += rng_.Pick(kStrings);
        out_ += "),";
        out_ += rng_.Pick(kColours);
        out_ += ";";
        LineEnd();
    }
    // One to three lines of 3 to 10 words. The line end is written only while more lines follow,
    // so the closing brace stays on the line of the last word.
    void BraceComment() {
        out_ += "{";
        for (unsigned lines = 1 + rng_.Below(3); lines > 0; --lines) {
            Words(3 + rng_.Below(8));
            if (lines > 1) LineEnd();
        }
        out_ += "}";
        LineEnd();
    }
    void LineComment() {
        out_ += "//";
        Words(3 + rng_.Below(8));
        LineEnd();
    }
    // The blank comes before each word, so callers add no separator after "{" or "//".
    void Words(unsigned n) {
        for (; n > 0; --n) {
            out_ += " ";
            out_ += rng_.Pick(kWords);
        }
    }
    // The second draw happens only when the first succeeds: about 27 times in 100 a blank, 3 times
    // a tab, otherwise nothing.
    void Space() {
        if (rng_.Chance(30)) out_ += rng_.Chance(90) ? " " : "\t";
    }
    void LineEnd() { out_ += rng_.Chance(20) ? "\r\n" : "\n"; }

    // A reference, so the string must outlive the writer.
    std::string &out_;
    // Each writer starts again from this seed, which is what makes repeated calls of Realistic()
    // give the same bytes.
    Random rng_{42};
};

// The mixed corpus: ASCII formulas of names, calls and numbers, with
// whole-line and trailing `//` comments and brace comments of one to four
// lines between them; CRLF and LF line ends, about half each.  No strings,
// colours, styles or multi-byte names (those are the realistic corpus's).
const char *const kMixedNames[] = {"MA5",  "MA10",       "MA20",      "DIFF",      "DEA",
                                   "MACD", "VAR1",       "VAR2",      "RSV",       "K",
                                   "D",    "J",          "SHORTLINE", "LONGTREND", "BUY_SIGNAL",
                                   "BIAS", "UPPER_BAND", "LOWER_BAND"};
const char *const kMixedWords[] = {
    "average", "of",    "the",   "last", "days",  "buy",    "sell",  "signal", "when", "price",
    "crosses", "above", "below", "line", "trend", "volume", "close", "period", "fast", "slow"};

// Works like FormulaWriter, with its own seed and its own proportions, but borrows the tables of
// functions, series, operators and numbers.
class MixedWriter {
public:
    explicit MixedWriter(std::string &out) : out_(out) {}

    void Line() {
        // Of a hundred values, 14 give a whole-line comment, 10 a brace comment and 76 a
        // statement.
        const unsigned kind = rng_.Below(100);
        if (kind < 14) {
            out_ += "//";
            Words(4 + rng_.Below(10));
        } else if (kind < 24) {
            BraceComment();
        } else {
            out_ += rng_.Pick(kMixedNames);
            out_ += rng_.Chance(70) ? ":=" : ":";
            Expression(2);
            out_ += ";";
            if (rng_.Chance(20)) {
                out_ += " //";
                Words(2 + rng_.Below(6));
            }
        }
        // Ends all three kinds of line, so the branches above write no final line end themselves.
        // A `//` comment relies on it to stop before the next line.
        out_ += rng_.Chance(50) ? "\r\n" : "\n";
    }

private:
    void Expression(int depth) {
        Operand(depth);
        for (unsigned n = rng_.Below(3); n > 0; --n) {
            if (rng_.Chance(40)) out_ += " ";
            out_ += rng_.Pick(kOperators);
            if (rng_.Chance(40)) out_ += " ";
            Operand(depth);
        }
    }
    // With depth left, half the operands are calls, 3 in ten are series or names and 2 in ten
    // numbers. There is no branch for parentheses, so each recursion lowers the depth and the
    // nesting is strictly bounded.
    void Operand(int depth) {
        const unsigned kind = rng_.Below(10);
        if (depth > 0 && kind < 5) {
            out_ += rng_.Pick(kFunctions);
            out_ += "(";
            Expression(depth - 1);
            for (unsigned n = rng_.Below(3); n > 0; --n) {
                out_ += ",";
                if (rng_.Chance(60)) out_ += rng_.Pick(kNumbers);
                else Expression(depth - 1);
            }
            out_ += ")";
        } else if (kind < 8) {
            out_ += rng_.Chance(60) ? rng_.Pick(kSeries) : rng_.Pick(kMixedNames);
        } else {
            out_ += rng_.Pick(kNumbers);
        }
    }
    void BraceComment() {
        out_ += "{";
        for (unsigned lines = 1 + rng_.Below(4); lines > 0; --lines) {
            Words(4 + rng_.Below(12));
            if (lines > 1) out_ += rng_.Chance(50) ? "\r\n" : "\n";
        }
        out_ += " }";
    }
    void Words(unsigned n) {
        for (; n > 0; --n) {
            out_ += " ";
            out_ += rng_.Pick(kMixedWords);
        }
    }

    std::string &out_;
    Random rng_{2026};
};

// The dense corpus: formulas as a file of indicators holds them, statement
// after statement with no blanks between tokens, short names (C, H, L, V,
// DIF, MA5), one- and two-digit parameters, names in GBK and UTF-8 beside
// ASCII ones, and now and then a short comment or a DRAWTEXT with a string;
// LF line ends, some CRLF.  About 1.9 bytes a token, seven tokens in ten of
// one byte.
const char *const kDenseNames[] = {
    "MA5",
    "MA10",
    "DIF",
    "DEA",
    "MA20",
    "DIFF",
    "MACD",
    "UPPER",
    "A1",
    "B1",
    "VAR1",
    "RSV",
    "\xBD\xF0\xB2\xE6",                      // GBK "golden cross"
    "\xB6\xCC\xCF\xDF",                      // GBK "short line"
    "\xE9\x87\x91\xE5\x8F\x89",              // UTF-8 "golden cross"
    "\xE8\xB6\x8B\xE5\x8A\xBF",              // UTF-8 "trend"
    "\xC2\xF2\xB5\xE3",                      // GBK "buy point"
    "\xE4\xB9\xB0\xE7\x82\xB9",              // UTF-8 "buy point"
    "\xE4\xB8\xBB\xE5\x8A\x9B\xE7\xBA\xBF",  // UTF-8 "main force line"
    "SIGNAL"};
// "C" and "CLOSE" stand twice on purpose of weight: each is picked 2 times in 9, the others once.
const char *const kDenseSeries[] = {"C", "H", "L", "O", "V", "C", "CLOSE", "CLOSE", "VOL"};
const char *const kDenseFunctions[] = {"MA", "EMA", "REF",   "HHV",   "LLV",      "SLOPE",
                                       "IF", "SUM", "CROSS", "COUNT", "BARSLAST", "AVEDEV"};
// "+", "-" and "*" are listed twice, so each comes up 2 times in 12 and the other operators once.
const char *const kDenseOperators[] = {"+", "-", "*", "/", ">",  "<",
                                       "=", "+", "-", "*", ">=", "<="};
const char *const kDenseColours[] = {"COLORRED", "COLORGREEN", "COLORYELLOW", "COLORWHITE",
                                     "COLORMAGENTA"};
// The entry that begins with "//" has no end of its own; it needs the line end that Statement()
// writes after it.
const char *const kDenseComments[] = {"{\xB6\xCC\xCF\xDF}", "{MACD}", "//\xE4\xB9\xB0\xE5\x85\xA5",
                                      "{buy}"};
const char *const kDenseStrings[] = {"'B'", "'S'", "'\xC2\xF2'", "'\xE5\x8D\x96'"};

class DenseWriter {
public:
    explicit DenseWriter(std::string &out) : out_(out) {}

    // Three in a hundred are comments, three are DRAWTEXT calls and the remaining 94 are named
    // lines.
    void Statement() {
        const unsigned kind = rng_.Below(100);
        if (kind < 3) {
            out_ += rng_.Pick(kDenseComments);
        } else if (kind < 6) {
            out_ += "DRAWTEXT(";
            Expression(1);
            out_ += ",L,";
            out_ += rng_.Pick(kDenseStrings);
            out_ += ");";
        } else {
            out_ += rng_.Pick(kDenseNames);
            // Kept in a variable because it decides the colon as well as the colour and thickness.
            // The `&&` tests below draw only for outputs, so swapping their operands would change
            // the bytes. About 36 in 100 named lines get a colour (45% of 80%) and 9 a thickness.
            const bool output = rng_.Chance(45);
            out_ += output ? ":" : ":=";
            Expression(2);
            if (output && rng_.Chance(80)) {
                out_ += ",";
                out_ += rng_.Pick(kDenseColours);
            }
            if (output && rng_.Chance(20)) {
                out_ += ",LINETHICK";
                out_ += static_cast<char>('1' + rng_.Below(3));
            }
            out_ += ";";
        }
        out_ += rng_.Chance(15) ? "\r\n" : "\n";
    }

private:
    void Expression(int depth) {
        Operand(depth);
        for (unsigned n = rng_.Below(3); n > 0; --n) {
            out_ += rng_.Pick(kDenseOperators);
            Operand(depth);
        }
    }
    // Shares as in FormulaWriter: 4, 3, 2 and 1 in ten while depth remains. Calls have two or
    // three arguments here, since at least one always follows the first.
    void Operand(int depth) {
        const unsigned kind = rng_.Below(10);
        if (depth > 0 && kind < 4) {
            out_ += rng_.Pick(kDenseFunctions);
            out_ += "(";
            Expression(depth - 1);
            for (unsigned n = 1 + rng_.Below(2); n > 0; --n) {
                out_ += ",";
                if (rng_.Chance(70)) Parameter();
                else Expression(depth - 1);
            }
            out_ += ")";
        } else if (kind < 7) {
            out_ += rng_.Chance(55) ? rng_.Pick(kDenseSeries) : rng_.Pick(kDenseNames);
        } else if (kind < 9) {
            Parameter();
        } else {
            out_ += "(";
            // Goes straight to depth 0, so no call appears inside parentheses, though another
            // parenthesis may.
            Expression(0);
            out_ += ")";
        }
    }
    // A number from 1 to 99 without a leading zero: the first digit is never '0', and one time in
    // five a second digit from '0' to '9' follows.
    void Parameter() {
        out_ += static_cast<char>('1' + rng_.Below(9));
        if (rng_.Chance(20)) out_ += static_cast<char>('0' + rng_.Below(10));
    }

    std::string &out_;
    Random rng_{1936};
};

}  // namespace

// Whole statements are added until the text is long enough, then the surplus is cut. If 990 bytes
// of 1000 are there and the next statement has 45, the text reaches 1035 and loses its last 35.
// The cut may fall inside a comment, a string or a multi-byte name. The extra 512 bytes of
// capacity leave room for the overshoot; a longer one merely reallocates.
std::string Realistic(std::size_t size) {
    std::string out;
    out.reserve(size + 512);
    FormulaWriter writer(out);
    while (out.size() < size) writer.Statement();
    // The loop ends with at least `size` bytes, so this only shortens and never pads with NUL
    // bytes.
    out.resize(size);
    return out;
}

std::string Mixed(std::size_t size) {
    std::string out;
    out.reserve(size + 512);
    MixedWriter writer(out);
    while (out.size() < size) writer.Line();
    out.resize(size);
    return out;
}

std::string Dense(std::size_t size) {
    std::string out;
    out.reserve(size + 512);
    DenseWriter writer(out);
    while (out.size() < size) writer.Statement();
    out.resize(size);
    return out;
}

std::string HugeComment(std::size_t size) {
    std::string out;
    out.reserve(size);
    out += "{";
    Random rng(7);
    // Leaves one byte for the closing brace. With a size of 10, "{average " already has 9 bytes,
    // so the loop stops and "}" completes the ten. Adding 1 on the left avoids `size - 1`, which
    // would wrap round for 0.
    while (out.size() + 1 < size) {
        out += rng.Pick(kWords);
        out += rng.Chance(10) ? "\n" : " ";
    }
    out.resize(size > 0 ? size - 1 : 0);
    if (size > 1) out += "}";
    return out;
}

std::string HighBytes(std::size_t size) {
    std::string out(size, '\0');
    Random rng(11);
    // 0x80 plus 0 to 0x7F covers the upper half of the byte range, with no regard to whether
    // neighbours form valid characters.
    for (char &c : out) c = static_cast<char>(0x80 + rng.Below(0x80));
    return out;
}

std::string OneByteTokens(std::size_t size) {
    // No two of these make a longer token together.
    static const char kSingles[] = "+-*(),;% \t\n$";
    std::string out(size, '\0');
    Random rng(13);
    // The `- 1` leaves out the array's terminating NUL: 12 characters, indexes 0 to 11.
    for (char &c : out) c = kSingles[rng.Below(sizeof kSingles - 1)];
    return out;
}

const char *FunctionWords() {
    return "MA EMA SMA REF HHV LLV CROSS IF SUM COUNT ABS MAX MIN STD WMA BARSLAST SLOPE "
           "AVEDEV FILTER EVERY EXIST STICKLINE DRAWICON";
}

// The upper-case entries of kSeries, repeated by hand; the lower-case "close" is left out.
const char *SeriesWords() { return "CLOSE OPEN HIGH LOW VOL AMOUNT C O H L V"; }

// Each word is two to nine letters and then its index, such as "QX12" for the thirteenth. A count
// of 0 gives an empty string.
std::string WordList(std::size_t count, unsigned seed) {
    std::string out;
    Random rng(seed);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        for (unsigned n = 2 + rng.Below(8); n > 0; --n)
            out += static_cast<char>('A' + rng.Below(26));
        // Letters never include digits, so the number at the end can be read off unambiguously and
        // two words with equal letters still differ.
        out += std::to_string(i);  // keeps the words distinct
    }
    return out;
}

// Results keep the order of `realistic_sizes`, and a size given twice gives two entries of the
// same name. An empty list leaves just the adversarial texts.
std::vector<Text> Suite(const std::vector<std::size_t> &realistic_sizes,
                        std::size_t adversarial_size) {
    std::vector<Text> suite;
    for (std::size_t size : realistic_sizes)
        suite.push_back({"realistic/" + SizeName(size), Realistic(size)});
    const std::string adversarial = "/" + SizeName(adversarial_size);
    suite.push_back({"huge_comment" + adversarial, HugeComment(adversarial_size)});
    suite.push_back({"high_bytes" + adversarial, HighBytes(adversarial_size)});
    suite.push_back({"one_byte_tokens" + adversarial, OneByteTokens(adversarial_size)});
    return suite;
}

std::vector<Text> HostSuite(std::size_t size) {
    const std::string name = "/" + SizeName(size);
    // The braces build an initializer list whose elements are copied into the vector, so for a
    // moment the three texts are held twice; this matters for large sizes.
    return {{"mixed" + name, Mixed(size)},
            {"dense" + name, Dense(size)},
            {"huge_comment" + name, HugeComment(size)}};
}

// Units are used only for exact multiples: 65536 gives "64KB", 1536 stays "1536". Megabytes are
// tested first, because 1048576 is also a multiple of 1024 and would otherwise read "1024KB". The
// lower bounds keep 0, a multiple of everything, as "0".
std::string SizeName(std::size_t size) {
    if (size >= (1u << 20) && size % (1u << 20) == 0) return std::to_string(size >> 20) + "MB";
    if (size >= 1024 && size % 1024 == 0) return std::to_string(size >> 10) + "KB";
    return std::to_string(size);
}

}  // namespace corpus
