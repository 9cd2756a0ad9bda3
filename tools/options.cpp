/*
 * Turns command-line words into settings in an Options object, or into an error message and a
 * non-zero status. ParseOptions walks the arguments once, left to right, and stops at the first
 * error, so the object may then be partly filled. Closed sets of values go through Choose, which
 * yields an index that the caller maps to a setting, while keyword values go through AddWords,
 * which may read a file and add a warning. A repeated single-valued option overwrites the earlier
 * value; keyword lists grow instead.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formulalex.h"
#include "read_file.h"

namespace tool {

namespace {

// Adds the words of `value` (or of the file it names after '@') to a word
// list, after a blank: the library separates the words and upper-cases
// them.  A keyword file ends at a NUL byte, as an input does.
int AddWords(const std::string &value, std::string &list, Options &options, std::string &error) {
    // Without a leading '@' the value itself is the word list. With one, the words are cleared
    // first so that the '@' and the path do not end up among the keywords.
    std::string words = value;
    if (!value.empty() && value[0] == '@') {
        const std::string path = value.substr(1);
        words.clear();
        std::size_t nul_offset;
        switch (ReadText(path, kKeywordFileLimit, words, nul_offset)) {
        case ReadStatus::kFailed:
            error = "cannot read keyword file " + path + ": " + std::strerror(errno);
            return kStatusFileError;
        case ReadStatus::kTooLarge:
            error = "cannot read keyword file " + path + ": larger than " + std::to_string(kKeywordFileLimit) +
                    " bytes";
            return kStatusFileError;
        case ReadStatus::kRead: break;
        }
        // A NUL is not an error: the words are still added and the status stays ok, with the
        // warning kept in options for the caller.
        if (nul_offset != std::string::npos)
            options.warnings.push_back("keyword file " + path + ": warning: NUL byte at offset " +
                                       std::to_string(nul_offset) + "; the words end there");
    }
    // The blank keeps words of repeated options apart: "MA EMA" and then "REF" give "MA EMA REF",
    // not "MA EMAREF".
    if (!list.empty()) list += ' ';
    list += words;
    return kStatusOk;
}

// A usage error: the message, and where to look.
int Usage(std::string &error, const std::string &message) {
    // Returning the status lets a caller set the message and leave in one statement.
    error = message + " (try --help)";
    return kStatusUsage;
}

// Matches exactly, case included, and leaves the position of the match in `chosen`. On failure
// `chosen` equals the number of choices, so it must not be used as an index.
bool Choose(const std::string &option, const std::string &value,
            const std::vector<std::string> &choices, std::size_t &chosen, std::string &error) {
    for (chosen = 0; chosen < choices.size(); ++chosen)
        if (value == choices[chosen]) return true;
    std::string message = option + " must be";
    // Three choices read as "--format must be tokens, html or summary, not 'x' (try --help)".
    for (std::size_t i = 0; i < choices.size(); ++i)
        message += (i == 0 ? " " : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    Usage(error, message + ", not '" + value + "'");
    return false;
}

}  // namespace

// Reading starts at argv[0], so the caller must pass the array from past the program name.
int ParseOptions(int argc, char **argv, Options &options, std::string &error) {
    bool only_files = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument count as files, and so does everything after "--", even
        // "--help".
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        // Parsing goes on after this flag, so a bad option further along still gives a usage
        // error.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        std::string name = arg, value;
        // The split is at the first '=', so "--output=a=b" names the file "a=b".
        const std::size_t equals = arg.find('=');
        const bool inline_value = equals != std::string::npos;
        if (inline_value) name = arg.substr(0, equals), value = arg.substr(equals + 1);
        if (name == "-o") name = "--output";
        // A name added here needs its own branch below, because the final else takes whatever is
        // left to be --output.
        static const char *const kWithValue[] = {"--format", "--encoding", "--keywords1", "--keywords2",
                                                 "--start", "--output", "--color"};
        bool known = false;
        for (const char *option : kWithValue) known = known || name == option;
        // Tested before a value is fetched, so an unknown option in last place is called unknown,
        // not short of a value.
        if (!known) {
            return Usage(error, "unknown option '" + arg + "'");
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                return Usage(error, "option " + name + " needs a value");
            }
            // The next argument is taken whatever it looks like: "--output --help" writes to a
            // file named "--help".
            value = argv[++i];
        }
        std::size_t chosen = 0;
        if (name == "--format") {
            if (!Choose(name, value, {"tokens", "html", "summary"}, chosen, error)) return kStatusUsage;
            // The cast ties the order of the names in the list to the order of Format's
            // enumerators.
            options.format = static_cast<Format>(chosen);
        } else if (name == "--encoding") {
            if (!Choose(name, value, {"utf-8", "gbk"}, chosen, error)) return kStatusUsage;
            // Not a cast, since kGuess comes first in Encoding and index 0 would select it instead
            // of kUtf8.
            options.encoding = chosen == 0 ? Encoding::kUtf8 : Encoding::kGbk;
        } else if (name == "--color") {
            if (!Choose(name, value, {"auto", "always", "never"}, chosen, error)) return kStatusUsage;
            options.colour = static_cast<Colour>(chosen);
        } else if (name == "--start") {
            if (!Choose(name, value, {"string", "comment"}, chosen, error)) return kStatusUsage;
            options.scan.start = chosen == 0 ? FORMULALEX_IN_STRING : FORMULALEX_IN_COMMENT;
        } else if (name == "--keywords1" || name == "--keywords2") {
            // The comparison serves as the index: false picks list 0 for --keywords1, true picks
            // list 1 for --keywords2.
            const int status = AddWords(value, options.scan.keywords[name == "--keywords2"], options, error);
            if (status != kStatusOk) return status;
        } else {
            // Reached by "--output=" or an empty next argument.
            if (value.empty()) {
                return Usage(error, "option --output needs a file name");
            }
            options.output = value;
        }
    }
    return kStatusOk;
}

// The names, choices and defaults are written out by hand here, so a change in ParseOptions needs
// the same change in this text.
const char *HelpText() {
    return "Usage: formulalex [OPTION]... [FILE]...\n"
           "Tokenize indicator formulas (standard input when no FILE is given, or for -).\n"
           "\n"
           "  --format tokens    one line per token: offset, length, token name, text (default)\n"
           "  --format html      one self-contained HTML page, coloured by token kind\n"
           "  --format summary   counts per token kind, invalid tokens, unterminated\n"
           "                     strings and comments (line:column in bytes)\n"
           "  --encoding utf-8|gbk\n"
           "                     how the HTML page reads the bytes (default: UTF-8 when\n"
           "                     they are valid UTF-8, else GBK, code page 936)\n"
           "  --keywords1 WORDS|@FILE\n"
           "                     names styled TOKEN_KEYWORD1 (upper case, blank separated;\n"
           "                     @FILE reads them from FILE; may be repeated)\n"
           "  --keywords2 WORDS|@FILE\n"
           "                     names styled TOKEN_KEYWORD2 (drawing functions)\n"
           "  --start string|comment\n"
           "                     begin inside a string or a brace comment\n"
           "  --color auto|always|never\n"
           "                     ANSI colours in the token list (auto: on a terminal)\n"
           "  -o, --output FILE  write to FILE instead of standard output\n"
           "  -h, --help         show this help\n"
           "      --version      show the version\n"
           "\n"
           "Exit status: 0 ok, 1 a file could not be read or written, 2 usage error.\n"
           "Scanning ends at a NUL byte, with a warning giving its offset.\n";
}

}  // namespace tool
