// SPDX-License-Identifier: MIT
// formulalex: tokenizes formula files, the formula files under
// directories, or standard input, with the library and prints the tokens as
// a list, an HTML page, a summary, JSON Lines, or only the problems
// (--check: as lines, JSON Lines, SARIF or GitHub workflow commands).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>

#include "cli/file_identity.h"
#include "cli/formatter.h"
#include "cli/input_files.h"
#include "formulalex.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "common/read_file.h"
#include "common/utf8_system.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace formulalex::cli;
namespace common = formulalex::common;

namespace {

// Every message is one line, shown as file names are (DisplayName), so that
// a file name or an argument never sends a control sequence to the
// terminal.
void Complain(const std::string &message) {
    std::fprintf(stderr, "formulalex: %s\n", common::DisplayName(message).c_str());
}

// The output is standard output, and that a terminal.
bool OnTerminal(std::FILE *out) {
#if defined(_WIN32)
    return out == stdout && _isatty(_fileno(stdout));
#else
    return out == stdout && isatty(fileno(stdout));
#endif
}

// auto: on a terminal that is not "dumb", unless NO_COLOR is set and not
// empty.  Windows consoles show escape sequences only when asked to, so
// there auto is off.
bool UseColour(When colour, std::FILE *out) {
    if (colour != When::kAuto) return colour == When::kAlways;
#if defined(_WIN32)
    (void)out;
    return false;
#else
    const char *term = std::getenv("TERM");
    const char *no_colour = std::getenv("NO_COLOR");
    return OnTerminal(out) && (no_colour == nullptr || *no_colour == '\0') &&
           !(term != nullptr && std::strcmp(term, "dumb") == 0);
#endif
}

// The output must be none of the inputs, keyword files among them: told by
// the file's identity, whatever the spelling of its path, and standard
// input among them.  A regular file would lose its bytes, and a named pipe
// would wait for itself; a device may be both.  Returns kStatusOk, or the
// status to end with.
int CheckOutput(const Options &options, const std::vector<InputFile> &files) {
    FileIdentity output;
    if (options.output.empty() || !Identify(options.output, output) ||
        !(output.regular || output.pipe))
        return kStatusOk;
    std::vector<std::string> inputs = options.keyword_files;
    for (const InputFile &file : files) inputs.push_back(file.path);
    for (const std::string &file : inputs) {
        FileIdentity input;
        if (!Identify(file, input) || !(input == output)) continue;
        if (file == "-") {
            Complain(options.output + ": the output is also standard input");
            return FileErrorStatus(options.format);
        }
        Complain(options.output + ": the output is also an input (try --help)");
        return kStatusUsage;
    }
    return kStatusOk;
}

std::unique_ptr<Formatter> MakeFormatter(const Options &options,
                                         const std::vector<std::string> &names, std::FILE *out) {
    switch (options.format) {
    case Format::kHtml: return MakeHtmlPage(out, names);
    case Format::kSummary: return MakeSummary(out, options.column_unit);
    case Format::kJson: return MakeJsonLines(out);
    case Format::kCheck: {
        // The caret is for a reader, as the colours are, but NO_COLOR
        // leaves it.
        const bool caret =
            options.caret == When::kAuto ? OnTerminal(out) : options.caret == When::kAlways;
        return MakeCheck(out, options.column_unit, caret, UseColour(options.colour, out));
    }
    case Format::kCheckJson: return MakeCheckJson(out);
    case Format::kSarif: return MakeSarif(out);
    case Format::kGithub: return MakeGithub(out);
    case Format::kTokens: break;
    }
    return MakeTokenList(out, names.size() > 1, UseColour(options.colour, out));
}

// "N problems in M files", after --check's output, on standard error
// beside the run's other messages, so that the output stays one problem a
// line; said only when there is something to say, and only for a reader:
// JSON Lines and SARIF are read whole by programs, which often take
// standard error with them (as Vim's and Neovim's system() do).
void SayTally(const Formatter::Tally &tally, std::size_t unreadable) {
    const auto count = [](std::size_t n, const char *one, const char *many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string line;
    if (tally.problems != 0)
        line = count(tally.problems, "problem", "problems") + " in " +
               count(tally.files, "file", "files");
    if (unreadable != 0)
        line +=
            (line.empty() ? "" : "; ") + count(unreadable, "file", "files") + " could not be read";
    if (line.empty()) return;
    // After the problems, also where standard output is a pipe (buffered).
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Hands each token of the input to `take`.  A scan that the library could
// not finish ends the run, with "NAME: the library's message".
void ScanInput(const Input &input, common::Scanner &scanner, common::Encoding places,
               const std::function<void(const common::Token &)> &take) {
    std::string failure;
    common::ScanShape shape;
    shape.places = places;
    shape.encoding = input.encoding;
    if (!scanner.Scan(input.text, input.start, take, failure, shape))
        throw std::runtime_error(input.name + ": " + failure);
}

// Reads, scans and formats one file.  Returns false when the file cannot
// be read.
bool Process(const InputFile &file, const Options &options, common::Scanner &scanner,
             Formatter &formatter) {
    Input input;
    input.name = file.name;
    std::string failure = file.failure;
    if (failure.empty()) {
        switch (common::ReadText(file.path, INT_MAX, input.text)) {
        case common::ReadStatus::kFailed:
            failure = std::string("cannot read: ") + std::strerror(errno);
            break;
        case common::ReadStatus::kTooLarge:
            failure = "cannot scan: larger than " + std::to_string(INT_MAX) + " bytes";
            break;
        case common::ReadStatus::kRead: break;
        }
    }
    if (!failure.empty()) {
        Complain(input.name + ": " + failure);
        formatter.Unreadable(input.name, failure);
        return false;
    }
    input.encoding_guessed = options.encoding == common::Encoding::kGuess;
    input.encoding = input.encoding_guessed ? common::GuessEncoding(input.text) : options.encoding;
    input.start = options.scan.start;
    // The library reads a mark at the start of a whole text as one.
    input.byte_order_mark =
        input.start == FORMULALEX_INITIAL && input.text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (formatter.NeedsCounts())
        ScanInput(input, scanner, common::Encoding::kGuess,
                  [&](const common::Token &token) { input.counts.Add(token.code); });
    formatter.Begin(input);
    if (formatter.NeedsTokens())
        ScanInput(input, scanner,
                  formatter.NeedsPlaces() ? input.encoding : common::Encoding::kGuess,
                  [&](const common::Token &token) { formatter.AddToken(input, token); });
    formatter.Finish(input);
    return true;
}

int Run(int argc, char **argv, Options &options) {
    std::string error;
    if (const int status = ParseOptions(argc - 1, argv + 1, options, error); status != kStatusOk) {
        Complain(error);
        return status;
    }
    options.files = common::ExpandWildcards(options.files);
    if (!options.help && !options.version) {
        if (const int status = AddDefaultKeywords(options, error); status != kStatusOk) {
            Complain(error);
            return status;
        }
    }
    for (const std::string &warning : options.warnings) Complain(warning);
    if (options.help || options.version) {
        // Written whole or not at all: a full disk or a closed pipe is an
        // error, as for every other output.
        if (options.help) std::fputs(HelpText(), stdout);
        else std::printf("formulalex %s\n", FORMULALEX_VERSION);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            Complain(std::string("standard output: cannot write: ") + std::strerror(errno));
            return kStatusFileError;
        }
        return kStatusOk;
    }
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (options.files.empty()) options.files.push_back("-");
    std::vector<std::string> warnings;
    const std::vector<InputFile> files =
        ListInputs(options.files, options.extensions, options.stdin_name, warnings);
    for (const std::string &warning : warnings) Complain(warning);
    if (const int status = CheckOutput(options, files); status != kStatusOk) return status;
    // A file named by -o is replaced only once all of it is written: a run
    // that fails on the way leaves it as it was.
    OutputFile output;
    std::FILE *out = stdout;
    if (!options.output.empty()) {
        if (!output.Open(options.output)) {
            Complain(options.output + ": cannot write: " + std::strerror(errno));
            return FileErrorStatus(options.format);
        }
        out = output.stream();
    }

    std::vector<std::string> names;
    for (const InputFile &file : files) names.push_back(file.name);
    const std::unique_ptr<Formatter> formatter = MakeFormatter(options, names, out);
    // The keyword lists loaded once, for every file.
    common::Scanner scanner(options.scan);
    int status = kStatusOk;
    std::size_t unreadable = 0;
    for (const InputFile &file : files)
        if (!Process(file, options, scanner, *formatter)) {
            status = FileErrorStatus(options.format);
            ++unreadable;
        }
    formatter->End();
    if (Checking(options.format)) {
        if (options.format == Format::kCheck || options.format == Format::kGithub)
            SayTally(formatter->Problems(), unreadable);
        if (status == kStatusOk && formatter->Problems().problems != 0) status = kStatusProblems;
    }

    if (out == stdout ? std::fflush(out) != 0 || std::ferror(out) : !output.Commit()) {
        Complain(options.output.empty()
                     ? std::string("standard output: cannot write")
                     : options.output + ": cannot write: " + std::strerror(errno));
        status = FileErrorStatus(options.format);
    }
    return status;
}

}  // namespace

// Running out of memory in the program, or a scan that the library could
// not finish, ends the run with a message rather than an abort.  The
// arguments, file names and output are UTF-8 on every system.
int main(int argc, char **argv) {
    const common::Utf8Console console;
    Options options;
    try {
        common::Utf8Arguments arguments(argc, argv);
        return Run(arguments.argc(), arguments.argv(), options);
    } catch (const std::bad_alloc &) {
        Complain("out of memory");
    } catch (const std::exception &failure) {
        Complain(failure.what());
    }
    return FileErrorStatus(options.format);
}
