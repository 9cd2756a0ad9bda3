// SPDX-License-Identifier: MIT
// Reading formulalex's command line, and the keyword lists it names.
#include "cli/options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/default_keywords.h"
#include "formulalex.h"

namespace formulalex::cli {

namespace {

// Reads a keyword file into `words`.  A keyword file ends at a NUL byte,
// as an input does.
int ReadKeywordFile(const std::string &path, std::string &words, Options &options,
                    std::string &error) {
    // This is read only after kRead, because the other two cases return before it is used.
    std::size_t nul_offset;
    switch (common::ReadKeywordFile(path, words, nul_offset)) {
    case common::ReadStatus::kFailed:
        // The kStatusFileError returned here only signals failure. ParseOptions and
        // AddDefaultKeywords turn it into FileErrorStatus, so a run that checks ends with 2 and
        // any other run with 1.
        error = path + ": cannot read keyword file: " + std::strerror(errno);
        return kStatusFileError;
    case common::ReadStatus::kTooLarge:
        error = path + ": cannot read keyword file: larger than " +
                std::to_string(common::kKeywordFileLimit) + " bytes";
        return kStatusFileError;
    case common::ReadStatus::kRead: break;
    }
    // npos stands for a file without a NUL byte. A NUL does not fail the read: the warning is
    // queued in options.warnings, which Run prints once all lists are loaded.
    if (nul_offset != std::string::npos)
        options.warnings.push_back(path + ": warning: NUL byte at offset " +
                                   std::to_string(nul_offset) + "; the words end there");
    return kStatusOk;
}

// Words are separated by blanks alone: a comma or semicolon between them
// would become part of a word, which then matches no name.
void WarnOfSeparators(const std::string &words, const std::string &where, Options &options) {
    // Only the first separator is reported, so a value yields at most one warning: "MA,EMA;REF" is
    // reported for its ',' alone. The words are kept unchanged either way.
    const std::size_t at = words.find_first_of(",;");
    if (at == std::string::npos) return;
    options.warnings.push_back(
        std::string("warning: ") + where + " holds '" + words[at] +
        "': keyword lists are separated by blanks only, so it stays in a word");
}

// Adds the words of `value` (or of the file it names after '@') to a word
// list, after a blank: the library separates the words and upper-cases
// them.
int AddWords(const std::string &option, const std::string &value, std::string &list,
             Options &options, std::string &error) {
    // Without '@' the value itself is the word list, and messages name it by its option, as in
    // "--keywords1 MA EMA".
    std::string words = value;
    std::string where = option + " " + value;
    if (!value.empty() && value[0] == '@') {
        where = "keyword file " + value.substr(1);
        // CheckOutput compares these paths with the output, so that -o cannot replace a keyword
        // file that the same run reads.
        options.keyword_files.push_back(value.substr(1));
        words.clear();
        if (const int status = ReadKeywordFile(value.substr(1), words, options, error);
            status != kStatusOk)
            return status;
    }
    // For '@' this looks at the file's contents, not at its path, so a comma in a file name raises
    // no warning.
    WarnOfSeparators(words, where, options);
    // The library takes a list of FORMULALEX_MAX_WORD_LIST bytes at most:
    // refused here, with the option that made it longer.
    if ((list.empty() ? 0 : list.size() + 1) + words.size() > FORMULALEX_MAX_WORD_LIST) {
        // The sum above includes the joining blank: a list of 10 bytes and 5 new ones count as 16.
        // The refusal comes before `list` is touched, so a failed call leaves it as it was.
        error = where + ": the keyword list would hold more than " +
                std::to_string(FORMULALEX_MAX_WORD_LIST) + " bytes";
        return kStatusFileError;
    }
    // The blank keeps the last word of one option apart from the first word of the next:
    // --keywords1 MA --keywords1 EMA gives "MA EMA", not "MAEMA".
    if (!list.empty()) list += ' ';
    list += words;
    return kStatusOk;
}

// A usage error: the message, and where to look.
int Usage(std::string &error, const std::string &message) {
    // The status is returned so that ParseOptions can write `return Usage(...)`. The Choose
    // functions ignore it and return false, which their caller turns into kStatusUsage.
    error = message + " (try --help)";
    return kStatusUsage;
}

// ASCII letters in either case match.
bool SameWord(const std::string &a, const std::string &b) {
    // Equal lengths are settled first, so b[i] below stays within `b`.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only `a` is folded, so `b` must already be in lower case: "GBK" matches "gbk", but with
        // the arguments swapped it would not. Bytes outside A to Z are compared as they are.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The encodings' usual spellings, in any case.
bool ChooseEncoding(const std::string &value, common::Encoding &encoding, std::string &error) {
    // Names added here must be in lower case, since SameWord folds the user's value and not the
    // table's.
    static const struct {
        const char *name;
        common::Encoding encoding;
    } kNames[] = {{"utf-8", common::Encoding::kUtf8},
                  {"utf8", common::Encoding::kUtf8},
                  {"gbk", common::Encoding::kGbk},
                  {"cp936", common::Encoding::kGbk},
                  {"936", common::Encoding::kGbk}};
    // `encoding` is written only on a match. No spelling stands for guessing: kGuess remains only
    // when --encoding is not given.
    for (const auto &known : kNames) {
        if (!SameWord(value, known.name)) continue;
        encoding = known.encoding;
        return true;
    }
    Usage(error, "--encoding must be utf-8 (utf8) or gbk (cp936, 936), not '" + value + "'");
    return false;
}

// Finds `value` among `choices`, exactly and with case, and leaves its position in `chosen`.
// Callers turn that position into an enum value or compare it with 0, so the order of the choices
// carries meaning. On failure `chosen` equals choices.size() and must not be used.
bool Choose(const std::string &option, const std::string &value,
            const std::vector<std::string> &choices, std::size_t &chosen, std::string &error) {
    for (chosen = 0; chosen < choices.size(); ++chosen)
        if (value == choices[chosen]) return true;
    std::string message = option + " must be";
    // Joins the choices as a sentence would: the first after a blank, the last after " or ", the
    // others after a comma. Three choices read "auto, always or never", two read "byte or char".
    for (std::size_t i = 0; i < choices.size(); ++i)
        message += (i == 0 ? " " : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    Usage(error, message + ", not '" + value + "'");
    return false;
}

// "fml,fnc,formula": extensions separated by commas, each with or without
// its dot.
bool ChooseExtensions(const std::string &value, std::vector<std::string> &extensions,
                      std::string &error) {
    // The option replaces the default extensions rather than adding to them, and when it is
    // repeated the last one counts.
    extensions.clear();
    // The `<=` lets an empty last piece be seen. For "fml," the first round ends at 3 and sets
    // `at` to 4, which is the size, so a second round finds an empty piece and refuses it. An
    // empty value is refused the same way.
    for (std::size_t at = 0; at <= value.size();) {
        std::size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        std::string extension = value.substr(at, end - at);
        // One leading dot is dropped: ".fml" becomes "fml", "..fml" becomes ".fml", and a lone "."
        // becomes empty and is refused below.
        if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
        if (extension.empty() || extension.find_first_of("/\\") != std::string::npos) {
            Usage(error,
                  "--extensions takes extensions separated by commas, such as "
                  "fml,fnc,formula, not '" +
                      value + "'");
            return false;
        }
        extensions.push_back(extension);
        at = end + 1;
    }
    return true;
}

}  // namespace

// Goes through the arguments once and stores most options as they come, so a repeated one
// overrides the earlier, while files and keyword words add up. What depends on the whole line,
// --check and the keyword lists, is settled after the loop. --help does not stop the loop: a bad
// option after it is still an error.
int ParseOptions(int argc, char **argv, Options &options, std::string &error) {
    bool only_files = false, check = false;
    // Needed beside options.format, whose default kTokens cannot tell an explicit --format tokens,
    // which --check refuses, from no --format at all.
    std::string format;  // as --format gave it, if it did
    struct Words {
        int set;
        std::string option, value;
    };
    // Reading a keyword file may fail, and the status for that depends on the final format: with
    // "--keywords1 @FILE --check" the --check comes later, yet an unreadable FILE must end the run
    // with 2. Waiting also reports usage errors before any file is read.
    std::vector<Words> words;  // read once the whole line is known
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // The order matters: the empty test guards arg[0], and `only_files` comes first so that
        // after "--" even "-x" or a second "--" is a file. A lone "-" is kept as a file, which
        // stands for standard input.
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version" || arg == "-V") {
            options.version = true;
            continue;
        }
        if (arg == "--check") {
            check = true;
            continue;
        }
        if (arg == "--no-default-keywords") {
            options.default_keywords = false;
            continue;
        }
        // Options with a value: "--name value", "--name=value", "-o value", "-oVALUE".
        std::string name = arg, value;
        bool inline_value = false;
        if (arg.compare(0, 2, "--") == 0) {
            // Only the first '=' splits: "--output=a=b" gives the value "a=b". "--format=" counts
            // as an inline value that is empty, so the next argument is not taken in its place.
            const std::size_t equals = arg.find('=');
            inline_value = equals != std::string::npos;
            if (inline_value) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
        } else if (arg.compare(0, 2, "-o") == 0 && arg.size() > 2) {
            // Everything after "-o" is the value, an '=' included: "-oout.txt" names "out.txt",
            // and "-o=x" names "=x".
            name = "-o";
            value = arg.substr(2);
            inline_value = true;
        }
        // Messages about a missing or empty value show the option as the user wrote it, "-o"
        // rather than "--output".
        const std::string typed = name;
        if (name == "-o") name = "--output";
        // A name added here needs its own branch in the chain below, because the last `else` takes
        // whatever is left as --output.
        static const char *const kWithValue[] = {"--format",     "--encoding",      "--keywords1",
                                                 "--keywords2",  "--start",         "--output",
                                                 "--color",      "--column-unit",   "--caret",
                                                 "--extensions", "--stdin-filename"};
        bool known = false;
        for (const char *option : kWithValue) known = known || name == option;
        // Flags given a value, such as "--check=yes", also end here: they are compared as whole
        // arguments above and are not in the list.
        if (!known) {
            return Usage(error, "unknown option '" + arg + "'");
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                return Usage(error, "option '" + typed + "' needs a value");
            }
            // The next argument is taken whatever it looks like, so "-o --check" writes to a file
            // named "--check". The increment keeps the loop from reading it again.
            value = argv[++i];
        }
        std::size_t chosen = 0;
        if (name == "--format") {
            if (!Choose(name, value,
                        {"tokens", "html", "summary", "json", "check", "sarif", "github"}, chosen,
                        error))
                return kStatusUsage;
            // The position becomes the enum value, so the choices must follow the order of Format:
            // "sarif" is at 5, as kSarif is. kCheckJson stands last in the enum because it is not
            // a choice here; only --check leads to it.
            options.format = static_cast<Format>(chosen);
            format = value;
        } else if (name == "--encoding") {
            if (!ChooseEncoding(value, options.encoding, error)) return kStatusUsage;
        } else if (name == "--color" || name == "--caret") {
            // The choices follow the order of When, for the cast below.
            if (!Choose(name, value, {"auto", "always", "never"}, chosen, error))
                return kStatusUsage;
            (name == "--color" ? options.colour : options.caret) = static_cast<When>(chosen);
        } else if (name == "--extensions") {
            if (!ChooseExtensions(value, options.extensions, error)) return kStatusUsage;
        } else if (name == "--stdin-filename") {
            if (value.empty()) return Usage(error, "option '" + typed + "' needs a name");
            options.stdin_name = value;
        } else if (name == "--column-unit") {
            if (!Choose(name, value, {"byte", "char"}, chosen, error)) return kStatusUsage;
            options.column_unit = chosen == 0 ? ColumnUnit::kByte : ColumnUnit::kChar;
        } else if (name == "--start") {
            if (!Choose(name, value, {"string", "comment"}, chosen, error)) return kStatusUsage;
            options.scan.start = chosen == 0 ? FORMULALEX_IN_STRING : FORMULALEX_IN_COMMENT;
        } else if (name == "--keywords1" || name == "--keywords2") {
            // The comparison gives 0 or 1, the index of the list in both keywords_given and
            // scan.keywords.
            const int set = name == "--keywords2";
            // Set even for an empty value, so --keywords1 "" leaves that list empty and keeps its
            // default from being loaded.
            options.keywords_given[set] = true;
            words.push_back({set, typed, value});
        } else {
            if (value.empty()) {
                return Usage(error, "option '" + typed + "' needs a file name");
            }
            // Run takes an empty name as standard output, so "-" is turned into one here. A later
            // "-o -" thus cancels an earlier "-o FILE".
            options.output = value == "-" ? "" : value;
        }
    }
    // --check lists the problems as lines, or with --format json as JSON
    // Lines; sarif and github are problems alone, with or without --check.
    if (check) {
        // Refuses --check with an explicit tokens, html or summary, wherever the two stand on the
        // line.
        if (!format.empty() && options.format != Format::kJson && !Checking(options.format))
            return Usage(error, "--check goes with --format json, check, sarif or github, not '" +
                                    format + "'");
        // json becomes kCheckJson, and the default kTokens becomes kCheck; check, sarif and github
        // already list problems and stay as they are.
        if (options.format == Format::kJson) options.format = Format::kCheckJson;
        else if (!Checking(options.format)) options.format = Format::kCheck;
    }
    // Lists are built in the order of the command line, and the first failure ends the reading.
    // options.format is final by now, which FileErrorStatus relies on.
    for (const Words &w : words)
        if (AddWords(w.option, w.value, options.scan.keywords[w.set], options, error) != kStatusOk)
            return FileErrorStatus(options.format);
    return kStatusOk;
}

// Must run after ParseOptions, which sets keywords_given, default_keywords and the format that
// decides the error status. Run skips it for --help and --version, so neither depends on the
// default lists.
int AddDefaultKeywords(Options &options, std::string &error) {
    if (!options.default_keywords) return kStatusOk;
    for (int set = 0; set < 2; ++set) {
        // A list given by an option replaces the default one. The two sets are independent: with
        // only --keywords1 given, keywords2 still comes from its default file.
        if (options.keywords_given[set]) continue;
        const std::string path = common::DefaultKeywordFile(set);
        if (path.empty()) {
            // An empty path means that there is no default file, which is only a warning: the run
            // goes on with that list empty. Set 0 is called keywords1.txt, set 1 keywords2.txt.
            options.warnings.push_back(
                std::string("warning: the default keyword list keywords") + (set == 0 ? "1" : "2") +
                ".txt is not installed; no names are keywords " + std::to_string(set + 1));
            continue;
        }
        // The file is read straight into the list. No option has added words to this set, so there
        // is nothing to join with a blank as AddWords does.
        if (ReadKeywordFile(path, options.scan.keywords[set], options, error) != kStatusOk)
            return FileErrorStatus(options.format);
    }
    return kStatusOk;
}

// One string literal, which the caller must not free. Run writes it with fputs and not as a printf
// format, so a '%' in the text would need no doubling. Defaults and choices are spelled out by
// hand here and have to be changed along with ParseOptions and Options.
const char *HelpText() {
    return "Usage: formulalex [OPTION]... [FILE]...\n"
           "Tokenize indicator formulas (standard input when no FILE is given, or for -).\n"
           "A FILE that is a directory stands for the formula files under it, at any depth,\n"
           "in the order of their paths.\n"
           "\n"
           "  --format tokens    one line per token: offset, length, token name, text (default)\n"
           "  --format html      one self-contained HTML page, coloured by token kind\n"
           "  --format summary   counts per token kind, then the problems: invalid tokens,\n"
           "                     NUL bytes, unterminated strings and comments, and notes\n"
           "  --format json      JSON Lines: one object per token with its offset, length,\n"
           "                     line, byte_column, char_column, code, name and text\n"
           "                     (decoded; bytes that decode to nothing also in \"bytes\")\n"
           "  --check            only the problems, as FILE:LINE:COLUMN: error: message,\n"
           "                     and notes on how the text was read (a guess of GBK, the\n"
           "                     rules for Chinese text); with --format json, as JSON\n"
           "                     Lines, with the kind and the encoding; exit status 1\n"
           "                     when there is a problem, 2 when a file cannot be read\n"
           "                     (--format check is --check); the source line and a\n"
           "                     caret follow each problem as --caret says; then, on\n"
           "                     standard error, \"N problems in M files\" if any (not\n"
           "                     with json or sarif)\n"
           "  --format sarif     --check's problems as one SARIF 2.1.0 log, a rule per kind\n"
           "  --format github    --check's problems as GitHub Actions annotations\n"
           "  --encoding utf-8|gbk\n"
           "                     how the bytes are read, in every format (default: UTF-8\n"
           "                     when they are valid UTF-8, else GBK, code page 936; also\n"
           "                     utf8, cp936, 936, in any case); texts are written as\n"
           "                     UTF-8, control and undecodable bytes as \\xNN\n"
           "  --keywords1 WORDS|@FILE\n"
           "                     names styled TOKEN_KEYWORD1 (common functions): words\n"
           "                     separated by blanks, matching names in any case; @FILE\n"
           "                     reads them from FILE; may be repeated\n"
           "  --keywords2 WORDS|@FILE\n"
           "                     names styled TOKEN_KEYWORD2 (drawing functions), the same way\n"
           "  --no-default-keywords\n"
           "                     no default lists: without it, a list not given is read\n"
           "                     from keywords1.txt or keywords2.txt in the directory\n"
           "                     <program's directory>/../share/formulalex (installed, or\n"
           "                     as the build lays it out)\n"
           "  --column-unit byte|char\n"
           "                     what the COLUMN of FILE:LINE:COLUMN counts (--check,\n"
           "                     summary): bytes (default, as Vim's quickfix and clang\n"
           "                     count) or characters of the file's encoding (as VS Code's\n"
           "                     problem matchers and Emacs count)\n"
           "  --caret auto|always|never\n"
           "                     under each problem of --check, its source line and a\n"
           "                     caret (auto: when the output is a terminal)\n"
           "  --extensions LIST  the files a directory stands for, by extension (default:\n"
           "                     fml,fnc,formula, in any case)\n"
           "  --stdin-filename NAME\n"
           "                     the name standard input is shown under (default: <stdin>)\n"
           "  --start string|comment\n"
           "                     begin inside a string or a brace comment\n"
           "  --color auto|always|never\n"
           "                     ANSI colours in the token list and --check (auto: on a\n"
           "                     terminal, unless NO_COLOR is set and not empty)\n"
           "  -o, --output FILE  write to FILE instead of standard output (-: standard output)\n"
           "  -h, --help         show this help\n"
           "  -V, --version      show the version\n"
           "\n"
           "A UTF-8 byte-order mark at the start of a file is a TOKEN_SPACE token, no part\n"
           "of the formula: offsets count its bytes, the first line's columns do not.  Lines\n"
           "and columns count from 1; a CR, a LF or a CR LF ends a line.  A NUL byte is an\n"
           "invalid token (the problem \"NUL byte\"), and scanning goes on after it.  File\n"
           "names are shown as they are, their control bytes and bytes that are no UTF-8\n"
           "as \\xNN.\n"
           "\n"
           "Environment: NO_COLOR, set and not empty, turns off the colours of --color auto.\n"
           "\n"
           "Exit status: 0 ok, 1 a file could not be read or written (or, with --check,\n"
           "a problem was found), 2 usage error (or, with --check, a file could not be\n"
           "read or written).\n";
}

}  // namespace formulalex::cli
