// SPDX-License-Identifier: MIT
// The inputs of a run, from the command line's arguments: a file as it is
// named, standard input under its name, and a directory as the formula
// files under it.
#ifndef FORMULALEX_CLI_INPUT_FILES_H
#define FORMULALEX_CLI_INPUT_FILES_H

#include <string>
#include <vector>

namespace formulalex::cli {

struct InputFile {
    std::string path;     // to read ("-": standard input)
    std::string name;     // as outputs and messages name it
    std::string failure;  // not empty: it cannot be read, and why ("cannot read: ...")
};

// The inputs that `arguments` name, in their order.  A directory stands for
// the regular files under it, at any depth, whose extensions are among
// `extensions` (ASCII letters in either case), sorted by path; links to
// files are followed, links to directories are not (so no walk goes round
// in a circle).  A directory that cannot be listed is an input that has
// `failure`; "-" is standard input, named `stdin_name`.  A directory that
// holds no such file adds a line to `warnings` (a CI step pointed at the
// wrong place would pass in silence).
std::vector<InputFile> ListInputs(const std::vector<std::string> &arguments,
                                  const std::vector<std::string> &extensions,
                                  const std::string &stdin_name,
                                  std::vector<std::string> &warnings);

}  // namespace formulalex::cli

#endif
