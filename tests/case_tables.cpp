// SPDX-License-Identifier: MIT
// The shared case tables: inputs, start conditions, keyword lists and expected tokens.
#include "case_tables.h"

#include "formulalex.h"
#include "support/escape.h"

namespace cases {

namespace {

// One helper per token code keeps the tables readable.
Tok Name(std::string t) { return {TOKEN_NAME, std::move(t)}; }
// Expected for a name found in keyword set 0, which only the rows built by K supply. The text
// keeps the input's spelling: with MA in the list, the input ma gives Kw1("ma"), not the
// upper-case entry.
Tok Kw1(std::string t) { return {TOKEN_KEYWORD1, std::move(t)}; }
// Stands for a name found in set 1, and also for tokens that need no list at all: DRAWTEXT in
// either case and the marks $, # and ##. Three # in a row are therefore Kw2("##") and then
// Kw2("#").
Tok Kw2(std::string t) { return {TOKEN_KEYWORD2, std::move(t)}; }
// The word must be the whole name. COLORRED is a colour, but COLORREDX, COLORRED1 and COLORRED
// followed directly by a Chinese character are expected as Name.
Tok Color(std::string t) { return {TOKEN_COLOR, std::move(t)}; }
// COLOR and exactly six hex digits, in either case. COLORFF00F has five and COLORFF00FF0 seven, so
// both are names. COLOR3DFFFF belongs here because 3DFFFF is six digits, while COLOR3D alone is a
// drawing style.
Tok Rgb(std::string t) { return {TOKEN_RGB_COLOR, std::move(t)}; }
Tok Thick(std::string t) { return {TOKEN_LINE_THICK, std::move(t)}; }
Tok Style(std::string t) { return {TOKEN_DRAW_STYLE, std::move(t)}; }
// The text never holds a sign: -5 is Op("-") and then Num("5"). A number takes one decimal point
// at most, so 1.2.3 is 1.2 followed by .3, while a point with no digit after it still belongs to
// the number before it, as in 1.+2.
Tok Num(std::string t) { return {TOKEN_NUMBER, std::move(t)}; }
// The longest operator is taken first, from left to right, so <=> is <= and then >. A single & or
// | is no operator and is expected as Bad.
Tok Op(std::string t) { return {TOKEN_OPERATOR, std::move(t)}; }
// A brace comment gives its opening brace as one token and its body, line feeds included, as
// another. A line comment is a single token that holds the slashes and any CR, but stops before
// the line feed, which follows as Nl.
Tok Com(std::string t) { return {TOKEN_COMMENT, std::move(t)}; }
// Needs no argument, since a closing brace is the one byte that ends a brace comment. The same
// byte is part of the body inside a string, and Bad where no comment is open.
Tok ComEnd() { return {TOKEN_COMMENT_END, "}"}; }
// The opening quote and the body are separate tokens with the same code. An empty body gives no
// token, so '' is Str("'") followed directly by StrEnd("'").
Tok Str(std::string t) { return {TOKEN_STRING, std::move(t)}; }
// Takes its text because either quote closes a string, whichever opened it. In 'a"b' the double
// quote ends the string, b is a name, and the last quote opens a new string.
Tok StrEnd(std::string t) { return {TOKEN_STRING_END, std::move(t)}; }
// A line feed that ends an open string has this code instead of TOKEN_NEWLINE. With CR LF the CR
// stays in the body: 'abc CR LF gives Str("abc\r") and then StrEol().
Tok StrEol() { return {TOKEN_STRING_EOL, "\n"}; }
// Blanks are not gathered into runs: two spaces are two tokens, and a tab or a CR is one of its
// own. The exception is the byte-order mark at the very start of the text, whose three bytes are
// one such token in MarkCases.
Tok Sp(std::string t = " ") { return {TOKEN_SPACE, std::move(t)}; }
// Used for a line feed outside strings and brace comments. Within a comment's braces it is part of
// the Com body, and within a string it is StrEol.
Tok Nl() { return {TOKEN_NEWLINE, "\n"}; }
// Covers more than single stray bytes: digits that run into letters are one bad token, such as
// 12abc or 0x1G. That joining has a limit. Twenty digits and an A are one Bad of 21 bytes, but
// twenty-one digits and an A are a Num and then the name A.
Tok Bad(std::string t) { return {TOKEN_INVALID, std::move(t)}; }

// The input is a std::string so that it can carry a NUL. A plain literal converts only up to its
// first NUL, so the rows that need one pass the length themselves, as in std::string("a\0b", 3);
// without the 3 the row would test just "a".
ScanCase C(const char *name, std::string input, std::vector<Tok> expected) {
    // The values are matched to the fields by position. The two null pointers are the keyword
    // lists, so names in these rows stay TOKEN_NAME.
    return {name, kInitial, std::move(input), std::move(expected), nullptr, nullptr};
}
// The scan begins as if a quote had been read already, so the input has no opening quote and the
// expected tokens do not start with one: abc' gives Str("abc") and StrEnd("'"). A quote that comes
// first closes the string instead of opening it.
ScanCase InString(const char *name, std::string input, std::vector<Tok> expected) {
    return {name, kString, std::move(input), std::move(expected), nullptr, nullptr};
}
// The counterpart for a scan that begins within a brace comment. The first closing brace returns
// it to the ordinary rules: x}y is the body x, the end, and then the name y. Without a closing
// brace the rest of the text is one body.
ScanCase InComment(const char *name, std::string input, std::vector<Tok> expected) {
    return {name, kComment, std::move(input), std::move(expected), nullptr, nullptr};
}
// w0 is the list of set 0 and w1 that of set 1, each a string of words separated by spaces. A null
// pointer gives no list; an empty string gives a list without words, and the row "empty lists"
// expects the same plain names from it.
ScanCase K(const char *name, const char *w0, const char *w1, std::string input,
           std::vector<Tok> expected) {
    // w0 must come before w1. Both have the same type, so swapping them would still compile and
    // would exchange the roles of Kw1 and Kw2 in these rows.
    return {name, kInitial, std::move(input), std::move(expected), w0, w1};
}

}  // namespace

// The rows scan without keyword lists, so a token coded as a keyword here comes from the grammar
// itself. The table is built on the first call, which lets code that runs before main, such as the
// set-up of parameterised tests, call this without depending on the order in which files are
// initialised.
const std::vector<ScanCase> &GrammarCases() {
    // A \x escape takes as many hex digits as follow it, so a literal is split where the next
    // character is a digit or a letter A to F: "\xAD" "A" is two bytes, while "\xADA" would be one
    // escape out of range. Keep the split when adding rows. High bytes are read both as pairs and
    // as triples, and the longer match wins: E4 B8 AD and a space is a name of three bytes, but
    // seven 0x80 bytes give a name of six and one Bad. A pair's second byte may be ASCII, so D6
    // and { together belong to a name and open no comment.
    static const std::vector<ScanCase> table = {
        // ---- Fixed words: whole tokens only, either case. ----
        C("colour words", "COLORRED colorred ColorRed ColorLiGray",
          {Color("COLORRED"), Sp(), Color("colorred"), Sp(), Color("ColorRed"), Sp(),
           Color("ColorLiGray")}),
        C("every colour word",
          "COLORBLUE COLORGREEN COLORCYAN COLORBLACK COLORMAGENTA COLORBROWN COLORLIGRAY "
          "COLORDARKGRAY COLORLIBLUE COLORLIGREEN COLORLICYAN COLORLIRED COLORLIMAGENTA "
          "COLORYELLOW COLORWHITE COLORGRAY",
          {Color("COLORBLUE"),      Sp(), Color("COLORGREEN"),    Sp(), Color("COLORCYAN"),   Sp(),
           Color("COLORBLACK"),     Sp(), Color("COLORMAGENTA"),  Sp(), Color("COLORBROWN"),  Sp(),
           Color("COLORLIGRAY"),    Sp(), Color("COLORDARKGRAY"), Sp(), Color("COLORLIBLUE"), Sp(),
           Color("COLORLIGREEN"),   Sp(), Color("COLORLICYAN"),   Sp(), Color("COLORLIRED"),  Sp(),
           Color("COLORLIMAGENTA"), Sp(), Color("COLORYELLOW"),   Sp(), Color("COLORWHITE"),  Sp(),
           Color("COLORGRAY")}),
        C("light colours are spelled LI", "COLORLIGHTGRAY COLORLIGHTBLUE",
          {Name("COLORLIGHTGRAY"), Sp(), Name("COLORLIGHTBLUE")}),
        C("every drawing style",
          "STICK VOLSTICK COLORSTICK CIRCLEDOT LINESTICK CROSSDOT POINTDOT NODRAW DOTLINE COLOR3D",
          {Style("STICK"), Sp(), Style("VOLSTICK"), Sp(), Style("COLORSTICK"), Sp(),
           Style("CIRCLEDOT"), Sp(), Style("LINESTICK"), Sp(), Style("CROSSDOT"), Sp(),
           Style("POINTDOT"), Sp(), Style("NODRAW"), Sp(), Style("DOTLINE"), Sp(),
           Style("COLOR3D")}),
        C("a longer name wins over a fixed word",
          "COLORREDX COLORRED1 COLORREDCOLORRED VOLSTICKS NODRAWX COLORDARKGRAY1 STICK2",
          {Name("COLORREDX"), Sp(), Name("COLORRED1"), Sp(), Name("COLORREDCOLORRED"), Sp(),
           Name("VOLSTICKS"), Sp(), Name("NODRAWX"), Sp(), Name("COLORDARKGRAY1"), Sp(),
           Name("STICK2")}),
        C("a fixed word before punctuation", "COLORRED.STICK;",
          {Color("COLORRED"), Op("."), Style("STICK"), Op(";")}),
        C("COLOR alone is a name", "COLOR COLORS COLORSTICK",
          {Name("COLOR"), Sp(), Name("COLORS"), Sp(), Style("COLORSTICK")}),
        C("COLOR3D and its neighbours", "COLOR3D COLOR3d COLOR3DFFFF COLOR3DF COLOR3D3",
          {Style("COLOR3D"), Sp(), Style("COLOR3d"), Sp(), Rgb("COLOR3DFFFF"), Sp(),
           Name("COLOR3DF"), Sp(), Name("COLOR3D3")}),
        C("COLOR then 3D", "COLOR 3D", {Name("COLOR"), Sp(), Bad("3D")}),
        C("DRAWTEXT", "drawtext( DRAWTEXTX", {Kw2("drawtext"), Op("("), Sp(), Name("DRAWTEXTX")}),

        // ---- Colours by value and line thicknesses. ----
        C("six hex digits", "COLORFF00FF COLORff00ff color0000ff COLORDA0000 COLORBBBBBB",
          {Rgb("COLORFF00FF"), Sp(), Rgb("COLORff00ff"), Sp(), Rgb("color0000ff"), Sp(),
           Rgb("COLORDA0000"), Sp(), Rgb("COLORBBBBBB")}),
        C("five or seven digits are names", "COLORFF00F COLORFF00FF0 COLORFF00FG",
          {Name("COLORFF00F"), Sp(), Name("COLORFF00FF0"), Sp(), Name("COLORFF00FG")}),
        C("colour by value then an operator", "COLOR000000+1",
          {Rgb("COLOR000000"), Op("+"), Num("1")}),
        C("thicknesses", "LINETHICK9, LINETHICK1.5",
          {Thick("LINETHICK9"), Op(","), Sp(), Thick("LINETHICK1"), Num(".5")}),
        C("thicknesses that are names", "LINETHICK0 LINETHICK10 LINETHICK12 LINETHICK",
          {Name("LINETHICK0"), Sp(), Name("LINETHICK10"), Sp(), Name("LINETHICK12"), Sp(),
           Name("LINETHICK")}),
        C("thickness with a blank", "LINETHICK 3", {Name("LINETHICK"), Sp(), Num("3")}),

        // ---- Names. ----
        C("plain names", "_x x_1 X1 a",
          {Name("_x"), Sp(), Name("x_1"), Sp(), Name("X1"), Sp(), Name("a")}),
        C("two two-byte characters", "\xD6\xD0\xCE\xC4", {Name("\xD6\xD0\xCE\xC4")}),
        C("two three-byte characters", "\xE4\xB8\xAD\xE6\x96\x87",
          {Name("\xE4\xB8\xAD\xE6\x96\x87")}),
        C("three-byte character then a blank", "\xE4\xB8\xAD ", {Name("\xE4\xB8\xAD"), Sp()}),
        C("three-byte character then a letter",
          "\xE4\xB8\xAD"
          "A",
          {Name("\xE4\xB8\xAD"
                "A")}),
        C("letter then a three-byte character", "A\xE4\xB8\xAD", {Name("A\xE4\xB8\xAD")}),
        C("letter, two-byte character, digit",
          "A\xD6\xD0"
          "1",
          {Name("A\xD6\xD0"
                "1")}),
        C("lone high byte after a name, then a blank", "A\xD6 ", {Name("A"), Bad("\xD6"), Sp()}),
        C("lone high byte after a name, then a digit",
          "A\xD6"
          "1",
          {Name("A"), Bad("\xD6"), Num("1")}),
        C("lone high byte at the end", "A\xD6", {Name("A"), Bad("\xD6")}),
        C("high byte and the at sign", "\xD6@", {Name("\xD6@")}),
        C("high byte before bytes that trail nothing", "\xD6\x7F\xD6?\xD6\xFF",
          {Bad("\xD6"), Bad("\x7F"), Bad("\xD6"), Bad("?"), Bad("\xD6"), Bad("\xFF")}),
        C("high byte takes a brace into a name", "X\xD6{ab", {Name("X\xD6{ab")}),
        C("high byte, brace comment that is not one", "\xD6{a}", {Name("\xD6{a"), Bad("}")}),
        C("high byte takes a bar and a closing brace", "\xD6|\xD6}", {Name("\xD6|\xD6}")}),
        C("two-byte then three-byte readings", "\xD6@\xE4\xB8\xAD",
          {Name("\xD6@\xE4\xB8"), Bad("\xAD")}),
        C("seven 0x80 bytes", std::string(7, '\x80'), {Name(std::string(6, '\x80')), Bad("\x80")}),
        C("five 0x80 bytes", std::string(5, '\x80'), {Name(std::string(4, '\x80')), Bad("\x80")}),
        C("six high bytes", std::string(6, '\xC1'), {Name(std::string(6, '\xC1'))}),
        C("two-byte character and one more high byte", "\xD6\xD0\xD6 ",
          {Name("\xD6\xD0\xD6"), Sp()}),
        C("fixed word then a three-byte character", "COLORRED\xE4\xB8\xAD",
          {Name("COLORRED\xE4\xB8\xAD")}),
        C("fixed word then a two-byte character", "STICK\xD6\xD0", {Name("STICK\xD6\xD0")}),
        C("fixed word then a lone high byte", "STICK\xD6 ", {Style("STICK"), Bad("\xD6"), Sp()}),
        C("high byte before a quote, mark or slash", "\xD6'\n\xD6#\xD6$\xD6/",
          {Bad("\xD6"), Str("'"), StrEol(), Bad("\xD6"), Kw2("#"), Bad("\xD6"), Kw2("$"),
           Bad("\xD6"), Op("/")}),
        C("high byte then a blank", "\x80 ", {Bad("\x80"), Sp()}),

        // ---- Numbers. ----
        C("hexadecimal numbers", "0x1F 0X1f 0x0",
          {Num("0x1F"), Sp(), Num("0X1f"), Sp(), Num("0x0")}),
        C("long hexadecimal number", "0x" + std::string(32, 'F'),
          {Num("0x" + std::string(32, 'F'))}),
        C("malformed hexadecimal numbers", "0x1G 0x1F1G 0x 0X 00x1 10x1",
          {Bad("0x1G"), Sp(), Bad("0x1F1G"), Sp(), Bad("0x"), Sp(), Bad("0X"), Sp(), Bad("00x1"),
           Sp(), Bad("10x1")}),
        C("0x then a fraction", "0x.5", {Bad("0x"), Num(".5")}),
        C("hex number then a fraction", "0x1.5", {Num("0x1"), Num(".5")}),
        C("numbers that run into letters", "1e5 1E 12abc 2STICK 3D",
          {Bad("1e5"), Sp(), Bad("1E"), Sp(), Bad("12abc"), Sp(), Bad("2STICK"), Sp(), Bad("3D")}),
        C("malformed number then a fraction", "12abc.5", {Bad("12abc"), Num(".5")}),
        C("a fraction then letters", "1.5e3 1.e5",
          {Num("1.5"), Name("e3"), Sp(), Num("1."), Name("e5")}),
        C("one decimal point per number", "1.2.3 0.5.5",
          {Num("1.2"), Num(".3"), Sp(), Num("0.5"), Num(".5")}),
        C("points around numbers", "9.. ..5", {Num("9."), Op("."), Sp(), Op("."), Num(".5")}),
        C("decimal forms", ".5 0.5 1.25 1. 9.",
          {Num(".5"), Sp(), Num("0.5"), Sp(), Num("1.25"), Sp(), Num("1."), Sp(), Num("9.")}),
        C("a point and an operator", "1.+2", {Num("1."), Op("+"), Num("2")}),
        C("integers", "0 007 " + std::string(30, '7'),
          {Num("0"), Sp(), Num("007"), Sp(), Num(std::string(30, '7'))}),
        C("twenty digits and a letter", std::string(20, '1') + "A",
          {Bad(std::string(20, '1') + "A")}),
        C("twenty-one digits and a letter", std::string(21, '1') + "A",
          {Num(std::string(21, '1')), Name("A")}),
        C("twenty zeros and x1", std::string(20, '0') + "x1", {Bad(std::string(20, '0') + "x1")}),
        C("twenty-one zeros and x1", std::string(21, '0') + "x1",
          {Num(std::string(21, '0')), Name("x1")}),
        C("signs are operators", "-5", {Op("-"), Num("5")}),
        C("digit and a two-byte character", "1\xD6\xD0", {Bad("1\xD6\xD0")}),
        C("digit and a three-byte character", "1\xE4\xB8\xAD", {Bad("1\xE4\xB8"), Bad("\xAD")}),

        // ---- Strings. ----
        C("single-quoted string", "'up'", {Str("'"), Str("up"), StrEnd("'")}),
        C("double-quoted string", "\"abc\"", {Str("\""), Str("abc"), StrEnd("\"")}),
        C("braces inside a string", "'{x}'", {Str("'"), Str("{x}"), StrEnd("'")}),
        C("slashes inside a string", "'a//b'", {Str("'"), Str("a//b"), StrEnd("'")}),
        C("string open at the end", "'abc", {Str("'"), Str("abc")}),
        C("quote alone", "'", {Str("'")}),
        C("string ended by its line", "'abc\nx", {Str("'"), Str("abc"), StrEol(), Name("x")}),
        C("string ended by CR LF", "'abc\r\nx", {Str("'"), Str("abc\r"), StrEol(), Name("x")}),
        C("empty string", "''", {Str("'"), StrEnd("'")}),
        C("blanks and tab in a string", "'a b\tc'", {Str("'"), Str("a b\tc"), StrEnd("'")}),
        C("quote, line feed, quote", "'\n'", {Str("'"), StrEol(), Str("'")}),
        C("either quote closes", "'a\"b'", {Str("'"), Str("a"), StrEnd("\""), Name("b"), Str("'")}),
        C("either quote closes, the other way", "\"a'b\"",
          {Str("\""), Str("a"), StrEnd("'"), Name("b"), Str("\"")}),
        C("control and high bytes in a string", "'\x01\xFF\x7F#'",
          {Str("'"), Str("\x01\xFF\x7F#"), StrEnd("'")}),

        // ---- Brace comments. ----
        C("brace comment", "{note}", {Com("{"), Com("note"), ComEnd()}),
        C("comments do not nest", "{a{b}c}", {Com("{"), Com("a{b"), ComEnd(), Name("c"), Bad("}")}),
        C("comment of two lines", "{a\nb}", {Com("{"), Com("a\nb"), ComEnd()}),
        C("brace alone", "{", {Com("{")}),
        C("comment open at the end", "{abc", {Com("{"), Com("abc")}),
        C("comment open at the end with a line feed", "{abc\n", {Com("{"), Com("abc\n")}),
        C("empty comment", "{}", {Com("{"), ComEnd()}),
        C("closing brace outside a comment", "}", {Bad("}")}),
        C("quotes and slashes inside a comment", "{'a' // \"b\"}x",
          {Com("{"), Com("'a' // \"b\""), ComEnd(), Name("x")}),

        // ---- Line comments. ----
        C("two slashes alone", "//", {Com("//")}),
        C("line comment then a line", "a//b\nc", {Name("a"), Com("//b"), Nl(), Name("c")}),
        C("line comment keeps its CR", "//x\r\ny", {Com("//x\r"), Nl(), Name("y")}),
        C("slash, blank, slash", "/ /", {Op("/"), Sp(), Op("/")}),
        C("division", "1/2", {Num("1"), Op("/"), Num("2")}),
        C("quotes and braces in a line comment", "// '{\"\nx", {Com("// '{\""), Nl(), Name("x")}),

        // ---- Operators. ----
        C("every one-byte operator", "=;:,<(>).!-+*/%",
          {Op("="), Op(";"), Op(":"), Op(","), Op("<"), Op("("), Op(">"), Op(")"), Op("."), Op("!"),
           Op("-"), Op("+"), Op("*"), Op("/"), Op("%")}),
        C("two-byte operators", "<= >= <> && || == != :=",
          {Op("<="), Sp(), Op(">="), Sp(), Op("<>"), Sp(), Op("&&"), Sp(), Op("||"), Sp(), Op("=="),
           Sp(), Op("!="), Sp(), Op(":=")}),
        C("longest operator first", "<=> <>= === !== :== >==",
          {Op("<="), Op(">"), Sp(), Op("<>"), Op("="), Sp(), Op("=="), Op("="), Sp(), Op("!="),
           Op("="), Sp(), Op(":="), Op("="), Sp(), Op(">="), Op("=")}),
        C("pairs that are not joined", "=< => << >> -- ++ ** !! :: :;",
          {Op("="), Op("<"), Sp(),    Op("="), Op(">"), Sp(),    Op("<"), Op("<"), Sp(),    Op(">"),
           Op(">"), Sp(),    Op("-"), Op("-"), Sp(),    Op("+"), Op("+"), Sp(),    Op("*"), Op("*"),
           Sp(),    Op("!"), Op("!"), Sp(),    Op(":"), Op(":"), Sp(),    Op(":"), Op(";")}),
        C("lone ampersand and bar", "& | &&& ||| &|",
          {Bad("&"), Sp(), Bad("|"), Sp(), Op("&&"), Bad("&"), Sp(), Op("||"), Bad("|"), Sp(),
           Bad("&"), Bad("|")}),
        C("points", "a.b ..", {Name("a"), Op("."), Name("b"), Sp(), Op("."), Op(".")}),
        C("minus one", "-1", {Op("-"), Num("1")}),

        // ---- Reference marks. ----
        C("marks", "$ # ## ### $$ #A",
          {Kw2("$"), Sp(), Kw2("#"), Sp(), Kw2("##"), Sp(), Kw2("##"), Kw2("#"), Sp(), Kw2("$"),
           Kw2("$"), Sp(), Kw2("#"), Name("A")}),

        // ---- Blanks, line feeds, stray bytes. ----
        C("space, tab, CR", " \t\r", {Sp(" "), Sp("\t"), Sp("\r")}),
        C("two spaces", "  ", {Sp(), Sp()}),
        C("CR LF", "\r\n", {Sp("\r"), Nl()}),
        C("two line feeds", "\n\n", {Nl(), Nl()}),
        C("control bytes", "\x01\x08\x0B\x0C\x1F\x7F",
          {Bad("\x01"), Bad("\x08"), Bad("\x0B"), Bad("\x0C"), Bad("\x1F"), Bad("\x7F")}),
        C("0xFF", "\xFF", {Bad("\xFF")}),
        C("punctuation that begins no token", "?@[\\]^`~",
          {Bad("?"), Bad("@"), Bad("["), Bad("\\"), Bad("]"), Bad("^"), Bad("`"), Bad("~")}),

        // ---- The end of the text. ----
        C("empty text", "", {}),
        C("a NUL ends the text", std::string("a\0b", 3), {Name("a")}),
        C("a NUL first", std::string("\0ab", 3), {}),

        // ---- A whole formula. ----
        C("a formula",
          "MA5:=MA(CLOSE,5);{avg}\nDRAWTEXT(CROSS(MA5,MA10),LOW,'buy'),COLORRED,LINETHICK2;",
          {Name("MA5"),   Op(":="),          Name("MA"),  Op("("),
           Name("CLOSE"), Op(","),           Num("5"),    Op(")"),
           Op(";"),       Com("{"),          Com("avg"),  ComEnd(),
           Nl(),          Kw2("DRAWTEXT"),   Op("("),     Name("CROSS"),
           Op("("),       Name("MA5"),       Op(","),     Name("MA10"),
           Op(")"),       Op(","),           Name("LOW"), Op(","),
           Str("'"),      Str("buy"),        StrEnd("'"), Op(")"),
           Op(","),       Color("COLORRED"), Op(","),     Thick("LINETHICK2"),
           Op(";")}),

        // ---- Forced start conditions. ----
        InString("string: body and close", "abc'", {Str("abc"), StrEnd("'")}),
        InString("string: double quote alone", "\"x", {StrEnd("\""), Name("x")}),
        InString("string: line feed alone", "\nx", {StrEol(), Name("x")}),
        InString("string: body, quote, name", "ab'c", {Str("ab"), StrEnd("'"), Name("c")}),
        InString("string: empty text", "", {}),
        InString("string: braces are string text", "{a}'{b}",
                 {Str("{a}"), StrEnd("'"), Com("{"), Com("b"), ComEnd()}),
        InComment("comment: body and close", "x}y", {Com("x"), ComEnd(), Name("y")}),
        InComment("comment: closing brace alone", "}", {ComEnd()}),
        InComment("comment: body, close, name", "abc}x", {Com("abc"), ComEnd(), Name("x")}),
        InComment("comment: empty text", "", {}),
        InComment("comment: runs to the end", "a\n'b//", {Com("a\n'b//")}),
    };
    // The table lives until the program ends and is const, so callers may keep references to its
    // rows.
    return table;
}

// These rows fix how names meet the lists. The name is upper-cased for the comparison and the
// entry is taken as written, so the entry MA matches ma, Ma and MA, while the entry ma matches
// none of them. Only ASCII letters are folded: D6 D0 a matches the entry D6 D0 A, but D6 D1 a does
// not.
const std::vector<ScanCase> &KeywordCases() {
    // Set 0 has priority: foo is in both lists and becomes Kw1, Bar is only in the second and
    // becomes Kw2. The grammar comes before either set, so STICK stays a drawing style although it
    // is listed. Only spaces part entries; the tab in "MA\tEMA" makes one entry that no name can
    // equal, and both words stay names. Order and repeats in a list make no difference.
    static const std::vector<ScanCase> table = {
        K("case of the name does not matter", "MA EMA REF", nullptr, "ma Ma MA MAX M ema",
          {Kw1("ma"), Sp(), Kw1("Ma"), Sp(), Kw1("MA"), Sp(), Name("MAX"), Sp(), Name("M"), Sp(),
           Kw1("ema")}),
        K("lower-case entries never match", "ma", nullptr, "ma MA", {Name("ma"), Sp(), Name("MA")}),
        K("set 0 is asked first", "FOO", "FOO BAR", "foo Bar baz",
          {Kw1("foo"), Sp(), Kw2("Bar"), Sp(), Name("baz")}),
        K("empty entries around a word", "  MA  ", nullptr, "MA", {Kw1("MA")}),
        K("a tab joins two words into one entry", "MA\tEMA", nullptr, "MA EMA",
          {Name("MA"), Sp(), Name("EMA")}),
        K("empty lists", "", "", "MA", {Name("MA")}),
        K("fixed words are never looked up", "STICK COLORRED DRAWTEXT", "COLORFF00FF",
          "STICK COLORRED DRAWTEXT COLORFF00FF",
          {Style("STICK"), Sp(), Color("COLORRED"), Sp(), Kw2("DRAWTEXT"), Sp(),
           Rgb("COLORFF00FF")}),
        K("high bytes match exactly; ASCII is still upper-cased",
          "\xD6\xD0"
          "A \xE4\xB8\xAD",
          nullptr,
          "\xD6\xD0"
          "a \xE4\xB8\xAD \xD6\xD1"
          "a",
          {Kw1("\xD6\xD0"
               "a"),
           Sp(), Kw1("\xE4\xB8\xAD"), Sp(),
           Name("\xD6\xD1"
                "a")}),
        K("unordered lists with repeats", "REF MA REF EMA MA", "HHV LLV HHV", "EMA REF MA LLV HHV",
          {Kw1("EMA"), Sp(), Kw1("REF"), Sp(), Kw1("MA"), Sp(), Kw2("LLV"), Sp(), Kw2("HHV")}),
        K("prefixes do not match", "MAX", "M", "MA MAXX M",
          {Name("MA"), Sp(), Name("MAXX"), Sp(), Kw2("M")}),
        K("names in comments and strings are not looked up", "MA", nullptr, "{MA}'MA'//MA",
          {Com("{"), Com("MA"), ComEnd(), Str("'"), Str("MA"), StrEnd("'"), Com("//MA")}),
    };
    return table;
}

// The byte-order mark counts as a blank only as the first bytes of a text scanned from the initial
// condition. Anywhere else its bytes follow the usual rules, and EF BB BF then reads as a
// three-byte character of a name.
const std::vector<ScanCase> &MarkCases() {
    // Must be declared before the table, whose rows use it while they are being built. As a
    // std::string it also lets + join it to literals on either side.
    static const std::string mark = "\xEF\xBB\xBF";
    // A doubled mark shows the rule: the first three bytes are Sp and the next three a Name. Two
    // bytes of a mark are not a blank either; EF BB and an A make one name. In the rows that begin
    // inside a comment or a string, the mark is body text even at offset 0, because the start
    // condition decides first.
    static const std::vector<ScanCase> table = {
        C("mark, then a comment that opens", mark + "{c}MA5:=1;",
          {Sp(mark), Com("{"), Com("c"), ComEnd(), Name("MA5"), Op(":="), Num("1"), Op(";")}),
        C("mark alone", mark, {Sp(mark)}),
        C("mark, then a Chinese name",
          mark + "\xE5\x9D\x87\xE7\xBA\xBF"
                 ":=1",
          {Sp(mark), Name("\xE5\x9D\x87\xE7\xBA\xBF"), Op(":="), Num("1")}),
        C("a second mark is a name's bytes", mark + mark, {Sp(mark), Name(mark)}),
        C("half a mark is no mark",
          "\xEF\xBB"
          "A",
          {Name("\xEF\xBB"
                "A")}),
        C("a mark after the first byte is a name's bytes", " " + mark, {Sp(), Name(mark)}),
        InComment("in a comment the mark is its text", mark + "}A",
                  {Com(mark), ComEnd(), Name("A")}),
        InString("in a string the mark is its text", mark + "'A",
                 {Str(mark), StrEnd("'"), Name("A")}),
    };
    return table;
}

// The three lists are readings of the same six bytes, ab'c}d, and joining the texts of any one
// list gives them back. A change to the input must therefore be made in all three. The first call
// builds all of them, whichever one it returns.
const std::vector<Tok> &ResumedTokens(int initial_style) {
    // Within a comment the quote is plain text, so the body runs up to the brace, and d is read by
    // the ordinary rules.
    static const std::vector<Tok> in_comment = {
        {TOKEN_COMMENT, "ab'c"}, {TOKEN_COMMENT_END, "}"}, {TOKEN_NAME, "d"}};
    // Within a string the quote closes it after ab. The brace then has no comment to end and is
    // invalid, standing between the names c and d.
    static const std::vector<Tok> in_string = {{TOKEN_STRING, "ab"},
                                               {TOKEN_STRING_END, "'"},
                                               {TOKEN_NAME, "c"},
                                               {TOKEN_INVALID, "}"},
                                               {TOKEN_NAME, "d"}};
    // From the initial condition the quote opens a string that nothing closes, so the brace is
    // part of its body and the text ends without an end token.
    static const std::vector<Tok> initial = {
        {TOKEN_NAME, "ab"}, {TOKEN_STRING, "'"}, {TOKEN_STRING, "c}d"}};
    // Any style other than these two selects the initial reading, the same mapping as StartFor, so
    // the two must be changed together.
    return initial_style == TOKEN_COMMENT  ? in_comment
           : initial_style == TOKEN_STRING ? in_string
                                           : initial;
}

const char *TokenName(int code) { return formulalex_token_name(code); }

// Takes a std::string, so bytes after a NUL are passed on as well.
std::string Escape(const std::string &bytes) { return escape::Text(bytes); }

}  // namespace cases
