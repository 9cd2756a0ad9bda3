// SPDX-License-Identifier: MIT
// Random formulas from token pieces, and mutations of them, for the differential tests.
#include "support/formula_generator.h"

namespace formulas {

namespace {

// Pieces are picked by index with Below(count of entries), so adding, removing or reordering an
// entry in this table or the two below changes the text a given seed produces.
const char *const kFixedWords[] = {
    "DRAWTEXT",      "COLORRED",   "COLORBLUE",      "COLORGREEN",    "COLORCYAN",   "COLORBLACK",
    "COLORMAGENTA",  "COLORBROWN", "COLORLIGRAY",    "COLORDARKGRAY", "COLORLIBLUE", "COLORLIGREEN",
    "COLORLICYAN",   "COLORLIRED", "COLORLIMAGENTA", "COLORYELLOW",   "COLORWHITE",  "COLORGRAY",
    "STICK",         "VOLSTICK",   "COLORSTICK",     "CIRCLEDOT",     "LINESTICK",   "CROSSDOT",
    "POINTDOT",      "NODRAW",     "DOTLINE",        "COLOR3D",       "COLOR",       "LINETHICK",
    "COLORLIGHTGRAY"};
// Upper-case ASCII throughout. Name() and WordList() both draw from this table, which gives names
// in a formula a fair chance of equalling a word in a list.
const char *const kFunctions[] = {"MA",  "EMA", "REF",   "HHV",  "LLV", "CROSS",
                                  "SUM", "IF",  "CLOSE", "HIGH", "LOW", "OPEN",
                                  "VOL", "C",   "MA5",   "X_1",  "_TMP"};
const char *const kOperators[] = {
    "<=", ">=", "<>", "&&", "||", "=", "==", "!=", ":", ":=", "<", ">",    ";",
    ",",  "(",  ")",  ".",  "!",  "-", "+",  "*",  "/", "%",  "$", "#",    "##",
    "&",  "|",  "?",  "@",  "[",  "]", "\\", "^",  "`", "~",  "}", "\x7f", "\xff"};
// The array also holds a closing NUL, so the draws use sizeof kHex - 1 to keep it out of the text.
const char kHex[] = "0123456789ABCDEFabcdef";

}  // namespace

// Of the four values of `how`, 0 and 3 keep the word as given, 1 lowers every letter and 2 tosses
// a coin for each. The coin is drawn only in the last case, so the number of random draws depends
// on `how`.
std::string Generator::RandomCase(const std::string &word) {
    std::string s = word;
    const unsigned how = Below(4);
    for (char &c : s) {
        const bool lower = how == 1 || (how == 2 && Below(2));
        if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string Generator::Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Below(10));
    return s;
}

// Joins one to four parts with nothing between them. A digit or a lone high byte may come first,
// so the result need not be a well-formed identifier.
std::string Generator::Name() {
    std::string s;
    const int parts = 1 + static_cast<int>(Below(4));
    for (int i = 0; i < parts; ++i) {
        switch (Below(7)) {
        case 0: s += RandomCase(kFunctions[Below(sizeof kFunctions / sizeof *kFunctions)]); break;
        case 1: s += static_cast<char>('A' + Below(26)); break;
        case 2: s += static_cast<char>('0' + Below(10)); break;
        case 3:  // a GBK character: a high byte and a trail byte
            s += static_cast<char>(0x81 + Below(0x7E));
            // The trail byte falls in 0x40 to 0x7E or 0x80 to 0xFE, leaving out 0x7F. It can
            // therefore equal an ASCII letter or a mark such as '{' or '|'.
            s += static_cast<char>(Below(2) ? 0x40 + Below(0x3F) : 0x80 + Below(0x7F));
            break;
        case 4:  // a UTF-8 CJK character
            s += "\xE4\xB8\xAD";
            // Replacing the last byte with 0x80 to 0xBF keeps the sequence valid UTF-8, from
            // U+4E00 to U+4E3F.
            s[s.size() - 1] = static_cast<char>(0x80 + Below(0x40));
            break;
        case 5: s += static_cast<char>(0x80 + Below(0x7F)); break;  // a lone high byte
        default: s += '_'; break;
        }
    }
    return s;
}

std::string Generator::Number() {
    switch (Below(7)) {
    case 0: return Digits(1 + static_cast<int>(Below(4)));
    case 1:
        // The part before the point may be empty, giving ".5" as well as "12.5".
        return Digits(static_cast<int>(Below(3))) + "." + Digits(1 + static_cast<int>(Below(3)));
    case 2: return Digits(1 + static_cast<int>(Below(2))) + ".";
    case 3: {
        std::string s = Below(2) ? "0x" : "0X";
        // Zero to four digits, so a bare "0x" occurs too.
        for (unsigned i = Below(5); i > 0; --i) s += kHex[Below(sizeof kHex - 1)];
        return s;
    }
    // 19 to 21 digits lie around the limit of a 64-bit integer, and the letter follows with no
    // break.
    case 4: return Digits(19 + static_cast<int>(Below(3))) + (Below(2) ? "A" : "x1");
    case 5: return Digits(1 + static_cast<int>(Below(3))) + RandomCase("E5");
    default: return Digits(1 + static_cast<int>(Below(2))) + Name();
    }
}

// The sixteen slots are equally likely, so a kind with two case labels comes up twice as often as
// one with a single label. No branch can yield a NUL.
std::string Generator::Piece() {
    switch (Below(16)) {
    case 0:
    case 1: return RandomCase(kFixedWords[Below(sizeof kFixedWords / sizeof *kFixedWords)]);
    case 2: {
        std::string s = RandomCase("COLOR");
        for (unsigned i = 5 + Below(3); i > 0; --i) s += kHex[Below(sizeof kHex - 1)];
        return s;
    }
    case 3: return RandomCase("LINETHICK") + Digits(1 + static_cast<int>(Below(2)));
    case 4:
    case 5: return Name();
    case 6:
    case 7: return Number();
    case 8:
    case 9: return kOperators[Below(sizeof kOperators / sizeof *kOperators)];
    case 10: {  // a string, maybe left open, maybe with the other quote inside
        std::string s(1, Below(2) ? '\'' : '"');
        for (unsigned i = Below(8); i > 0; --i)
            s += static_cast<char>(Below(3) ? 'a' + Below(26) : " {}/#\t\r'\"\xd6"[Below(10)]);
        // Three times in four a quote is added, drawn afresh, so it may differ from the opening
        // one. Otherwise the string stays open, half the time with a line feed after it.
        if (Below(4)) s += Below(2) ? '\'' : '"';
        else if (Below(2)) s += '\n';
        return s;
    }
    case 11: {  // a brace comment, maybe left open
        std::string s = "{";
        // The body never holds '}', so only the step after the loop can close the comment. Left
        // open, it runs on into the pieces that follow.
        for (unsigned i = Below(12); i > 0; --i)
            s += static_cast<char>(Below(3) ? 'a' + Below(26) : " \n{'\"/\xe4"[Below(7)]);
        if (Below(4)) s += '}';
        return s;
    }
    case 12: {
        std::string s = "//";
        for (unsigned i = Below(10); i > 0; --i)
            s += static_cast<char>(Below(4) ? 'a' + Below(26) : " \r'{}"[Below(5)]);
        return s + (Below(2) ? "\n" : "");
    }
    case 13:
    case 14: return std::string(1, " \t\r\n"[Below(4)]);
    default: return std::string(1, static_cast<char>(1 + Below(255)));
    }
}

std::string Generator::Formula(int pieces) {
    std::string s;
    for (int i = 0; i < pieces; ++i) s += Piece();
    return s;
}

// Each edit works on the result of the one before, so later positions are drawn from the current
// length.
std::string Generator::Mutate(std::string text) {
    for (unsigned edits = 1 + Below(4); edits > 0; --edits) {
        // The range includes text.size(), which lets insertions append. It never goes beyond,
        // where insert, erase and substr would throw; the cases that index a byte check for the
        // end themselves.
        const std::size_t at = Below(static_cast<unsigned>(text.size() + 1));
        switch (Below(6)) {
        case 0:
            if (at < text.size()) text[at] = static_cast<char>(Below(256));
            break;
        case 1: text.insert(at, 1, static_cast<char>(Below(256))); break;
        case 2: text.erase(at, Below(4)); break;
        // Repeats up to seven bytes in place: "abcd" with at 1 and two bytes becomes "abcbcd".
        case 3: text.insert(at, text.substr(at, Below(8))); break;
        case 4: text.insert(at, Piece()); break;
        default:
            if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1 << Below(8)));
            break;
        }
    }
    return text;
}

std::string Generator::WordList(int words) {
    std::string list;
    for (int i = 0; i < words; ++i) {
        if (i > 0) list += ' ';
        switch (Below(12)) {
        // The separator is already written, so an empty entry shows as two spaces in a row, or as
        // a space at either end of the list.
        case 0: break;                // an empty entry
        case 1: list += "ma"; break;  // lower case: never matches
        case 2: list += "A\tB"; break;
        default: {
            std::string name =
                Below(2) ? kFunctions[Below(sizeof kFunctions / sizeof *kFunctions)] : Name();
            // List entries are compared as given while the looked-up name is upper-cased, so a
            // lower-case letter left here would prevent a match. The change is bytewise and also
            // reaches GBK trail bytes in the range a to z.
            for (char &c : name)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            list += name;
        }
        }
    }
    return list;
}

}  // namespace formulas
