// SPDX-License-Identifier: MIT
// formulalex-lsp: the language server for indicator formulas, over
// standard input and output.
#include <cstdio>
#include <cstring>

#include "common/default_keywords.h"
#include "lsp/connection.h"
#include "lsp/settings.h"
#include "lsp/standard_streams.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

// Starts the language server, or answers a lone help or version option and exits. Without
// arguments it sets up the streams, fills in the default settings, and joins a server, whose
// messages go to standard output, to a connection that reads standard input. The connection's loop
// then runs until it gives the exit status.
const char kHelp[] =
    "Usage: formulalex-lsp [--help | --version]\n"
    "A language server (Language Server Protocol 3.17) for indicator formulas,\n"
    "speaking JSON-RPC over standard input and output.  An editor starts it.\n"
    "\n"
    "Settings (initializationOptions, or workspace/didChangeConfiguration under\n"
    "\"formulalex\"):\n"
    "  encoding   utf-8 (default) or gbk: how the files are stored\n"
    "  keywords1  the first keyword list, words separated by blanks\n"
    "  keywords2  the second keyword list\n"
    "  maxDiagnostics  the most diagnostics published for one document\n"
    "             (1 to 1000000, default 200)\n"
    "The default lists are the shipped keywords1.txt and keywords2.txt.\n"
    "Positions count UTF-16 units, or UTF-8 bytes for a client that lists\n"
    "utf-8 in general.positionEncodings or gives the initialization option\n"
    "positionEncoding \"utf-8\" (beside \"formulalex\"), as Vim's ALE must.\n"
    "\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "Exit status: 0 after shutdown and exit, 1 on exit without shutdown or at\n"
    "the end of input without one, 2 usage error.\n";

}  // namespace

int main(int argc, char **argv) {
    // An option counts only as the sole argument: `--help --version` is a usage error that names
    // `--help`.
    if (argc > 1) {
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("formulalex-lsp %s\n", FORMULALEX_VERSION);
            return 0;
        }
        std::fprintf(stderr, "formulalex-lsp: unknown argument: %s\n%s", argv[1], kHelp);
        return 2;
    }
    // Comes before any message is read or written: Windows text mode would alter line ends, and
    // the byte counts of the framing would no longer fit.
    lsp::UseBinaryStreams();
    lsp::DocumentSettings defaults;
    // Sets 0 and 1 are the lists the settings call keywords1 and keywords2; the other defaults
    // come from the struct.
    for (int set = 0; set < 2; ++set) defaults.scan.keywords[set] = common::DefaultKeywords(set);
    lsp::Server server(
        [](const lsp::JsonText &message) {
            lsp::WriteMessage(message, [](const char *bytes, std::size_t length) {
                lsp::WriteOutput(bytes, length);
            });
            // Flushed after each message, as the client may be waiting for it while the server
            // blocks on its next read.
            lsp::FlushOutput();
        },
        defaults);
    // Declared after the server it refers to, so it is destroyed first.
    lsp::Connection connection(server, lsp::ReadInput, lsp::InputWaiting);
    return connection.Run();
}
