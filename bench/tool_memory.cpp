// SPDX-License-Identifier: MIT
// Peak memory of the formulalex program: each format on generated inputs,
// the program run in a child process whose peak resident set comes from
// wait4().  Prints a Markdown section.
//
//   tool_memory [--size MB] [--tool PROGRAM] [--dir DIR]
//
// The inputs (MB megabytes each, default 100) are written to DIR (default:
// the build's bench directory) and removed afterwards.  The program under
// test defaults to the formulalex built beside this one.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/formula_generator.h"

namespace {

struct Run {
    long peak_kb;
    double seconds;
    int status;  // exit status, or 128 + the signal that ended it
};

// Runs the program with `args`, its output thrown away.
Run Measure(const std::string &program, const std::vector<std::string> &args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {usage.ru_maxrss, seconds,
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

bool WriteFile(const std::string &path, const std::string &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
    std::size_t megabytes = 100;
    std::string program = FORMULALEX_TOOL, dir = BENCH_DIR;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            megabytes = static_cast<std::size_t>(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--tool") == 0) program = argv[i + 1];
        else if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
        else argc = -1;
    }
    if (argc < 0 || argc % 2 == 0 || megabytes == 0) {
        std::fprintf(stderr, "usage: tool_memory [--size MB] [--tool PROGRAM] [--dir DIR]\n");
        return 2;
    }
    const std::size_t size = megabytes * 1000 * 1000;

    // Each input is written and its bytes freed before any child runs, so
    // that a child starts with this process's few megabytes only.
    struct Input {
        const char *name;
        std::string path;
    };
    std::vector<Input> inputs = {{"`;` only", dir + "/tool_memory_semicolons.fml"},
                                 {"realistic", dir + "/tool_memory_realistic.fml"},
                                 {"one comment", dir + "/tool_memory_comment.fml"}};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string bytes = i == 0   ? std::string(size, ';')
                                  : i == 1 ? corpus::Realistic(size)
                                           : corpus::HugeComment(size);
        if (!WriteFile(inputs[i].path, bytes)) {
            std::fprintf(stderr, "tool_memory: cannot write %s\n", inputs[i].path.c_str());
            return 1;
        }
    }

    std::printf(
        "\n## Command-line tool memory\n\n"
        "`formulalex` on inputs of %zu MB (%zu bytes), output to /dev/null, both keyword lists "
        "given; peak resident set of the process from `wait4`, written by `tool_memory --size "
        "%zu`.\n\n",
        megabytes, size, megabytes);
    std::printf(
        "| input | format | peak RSS MB | peak / input | seconds | status |\n"
        "|---|---|---:|---:|---:|---:|\n");
    int failures = 0;
    for (const Input &input : inputs) {
        for (const char *format : {"tokens", "html", "summary", "json"}) {
            const Run run =
                Measure(program, {"--format", format, "--keywords1", corpus::FunctionWords(),
                                  "--keywords2", corpus::SeriesWords(), input.path});
            const double mb = run.peak_kb * 1024.0 / 1e6;
            std::printf("| %s | %s | %.0f | %.2f | %.1f | %d |\n", input.name, format, mb,
                        mb / megabytes, run.seconds, run.status);
            std::fflush(stdout);
            failures += run.status != 0;
        }
    }
    for (const Input &input : inputs) std::remove(input.path.c_str());
    return failures == 0 ? 0 : 1;
}
