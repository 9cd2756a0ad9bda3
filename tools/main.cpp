// formulalex: tokenizes formula files, or standard input, with the library
// and prints the tokens as a list, an HTML page or a summary.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formatter.h"
#include "formulalex.h"
#include "options.h"
#include "read_file.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tool;

namespace {

// Runs the command line: parses the options, opens the output, scans the inputs one after another
// and passes their tokens to a single formatter. Wrong options, or an output that is also an
// input, end the run before the output is opened. An input that cannot be read or is too large is
// reported and passed over, and the exit status remembers it. The formatter gets a File call for
// each input scanned and one End call after the last.
void Complain(const std::string &message) { std::fprintf(stderr, "formulalex: %s\n", message.c_str()); }

// True when two paths name one existing file.
bool SameFile(const std::string &a, const std::string &b) {
#if defined(_WIN32)
    // The volume and file index identify a file whatever the spelling of
    // its path ("x.fml", ".\\X.FML", a path through another directory).
    auto identify = [](const std::string &path, BY_HANDLE_FILE_INFORMATION &info) {
        // Access 0 asks for no reading or writing, just enough to query the file, and the backup
        // flag lets a directory be opened too.
        const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return identify(a, ia) && identify(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
#else
    struct stat sa, sb;
    // An output that does not exist yet fails stat, so it matches no input.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#endif
}

// auto: on a terminal that is not "dumb", unless NO_COLOR is set.  Windows
// consoles show escape sequences only when asked to, so there auto is off.
bool UseColour(Colour colour, std::FILE *out) {
    if (colour != Colour::kAuto) return colour == Colour::kAlways;
#if defined(_WIN32)
    (void)out;
    return false;
#else
    const char *term = std::getenv("TERM");
    // Output to a file gets no colour on auto, even when run from a terminal. NO_COLOR counts by
    // being set, whatever its value, and a missing TERM does not turn colour off.
    return out == stdout && isatty(fileno(stdout)) && std::getenv("NO_COLOR") == nullptr &&
           !(term != nullptr && std::strcmp(term, "dumb") == 0);
#endif
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc - 1, argv + 1, options, error)) {
        Complain(error);
        return kStatusUsage;
    }
    if (options.help) {
        std::fputs(HelpText(), stdout);
        return kStatusOk;
    }
    if (options.version) {
        std::printf("formulalex %s\n", FORMULALEX_VERSION);
        return kStatusOk;
    }
#if defined(_WIN32)
    // Text mode would drop carriage returns on input, which shifts token offsets, and add them on
    // output.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Opening the output empties it, so it must not be one of the inputs.
    for (const std::string &file : options.files) {
        // "-" stands for standard input and is no path to compare.
        if (!options.output.empty() && file != "-" && SameFile(file, options.output)) {
            Complain("the output " + options.output + " is also an input (try --help)");
            return kStatusUsage;
        }
    }
    std::FILE *out = stdout;
    if (!options.output.empty() && (out = std::fopen(options.output.c_str(), "wb")) == nullptr) {
        Complain("cannot write " + options.output + ": " + std::strerror(errno));
        return kStatusFileError;
    }
    // Without file names standard input is read, through the same loop as named files.
    if (options.files.empty()) options.files.push_back("-");

    std::unique_ptr<Formatter> formatter;
    switch (options.format) {
    case Format::kTokens:
        formatter = MakeTokenList(out, options.files.size() > 1, UseColour(options.colour, out));
        break;
    case Format::kHtml: formatter = MakeHtmlPage(out); break;
    case Format::kSummary: formatter = MakeSummary(out); break;
    }

    // Set on failure and not reset, so one bad input shows in the exit status even if later ones
    // succeed.
    int status = kStatusOk;
    for (const std::string &file : options.files) {
        Input input;
        input.name = file == "-" ? "<stdin>" : file;
        if (!ReadAll(file, input.text)) {
            Complain("cannot read " + input.name + ": " + std::strerror(errno));
            status = kStatusFileError;
            continue;
        }
        input.nul_offset = input.text.find('\0');
        if (input.nul_offset != std::string::npos) {
            Complain(input.name + ": warning: NUL byte at offset " + std::to_string(input.nul_offset) +
                     "; scanning ends there");
            // Cut before the size check and the encoding guess, so both look only at the part that
            // is scanned; nul_offset still tells the formatter where the cut was.
            input.text.resize(input.nul_offset);
        }
        if (input.text.size() > static_cast<std::size_t>(INT_MAX)) {
            Complain("cannot scan " + input.name + ": larger than " + std::to_string(INT_MAX) + " bytes");
            status = kStatusFileError;
            continue;
        }
        input.encoding_guessed = options.encoding == Encoding::kGuess;
        input.encoding = input.encoding_guessed ? GuessEncoding(input.text) : options.encoding;
        input.initial_style = options.scan.initial_style;
        input.tokens = Scan(input.text, options.scan);
        formatter->File(input);
    }
    // Runs even when no input could be read, so the formatter can still finish its output.
    formatter->End();

    // Output is buffered, so a full disk may show up only at the flush; ferror also reports writes
    // that failed earlier.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        Complain("cannot write " + (options.output.empty() ? std::string("standard output") : options.output));
        status = kStatusFileError;
    }
    if (out != stdout) std::fclose(out);
    return status;
}
