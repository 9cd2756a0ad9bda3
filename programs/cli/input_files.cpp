// SPDX-License-Identifier: MIT
// Directory arguments, walked with std::filesystem.
#include "cli/input_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace formulalex::cli {

namespace fs = std::filesystem;

namespace {

// A path as the tool's file functions and messages take it: UTF-8, the
// arguments' encoding on every system (on Windows a path's narrow string
// would be in the ANSI code page).
std::string PathText(const fs::path &path) { return path.u8string(); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameExtension(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Wanted(const fs::path &file, const std::vector<std::string> &extensions) {
    const std::string extension = PathText(file.extension());
    if (extension.size() < 2) return false;  // none, or a lone dot
    for (const std::string &wanted : extensions)
        if (SameExtension(extension.substr(1), wanted)) return true;
    return false;
}

// Appends the wanted files under `root`, and the directories that cannot be
// listed, then sorts what it appended by path.
void Walk(const fs::path &root, const std::vector<std::string> &extensions,
          std::vector<InputFile> &out) {
    const std::size_t first = out.size();
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path directory = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator entry(directory, error);
        for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
            std::error_code ignored;  // an entry that cannot be told is no formula file
            if (!entry->is_symlink(ignored) && entry->is_directory(ignored))
                pending.push_back(entry->path());
            else if (entry->is_regular_file(ignored) && Wanted(entry->path(), extensions))
                out.push_back({PathText(entry->path()), PathText(entry->path()), ""});
        }
        if (error)
            out.push_back(
                {PathText(directory), PathText(directory), "cannot read: " + error.message()});
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const InputFile &a, const InputFile &b) { return a.path < b.path; });
}

}  // namespace

std::vector<InputFile> ListInputs(const std::vector<std::string> &arguments,
                                  const std::vector<std::string> &extensions,
                                  const std::string &stdin_name,
                                  std::vector<std::string> &warnings) {
    std::vector<InputFile> inputs;
    for (const std::string &argument : arguments) {
        std::error_code error;
        if (argument == "-" || !fs::is_directory(fs::u8path(argument), error)) {
            inputs.push_back({argument, argument == "-" ? stdin_name : argument, ""});
            continue;
        }
        const std::size_t before = inputs.size();
        Walk(fs::u8path(argument), extensions, inputs);
        if (inputs.size() > before) continue;
        std::string names;
        for (const std::string &extension : extensions)
            names += (names.empty() ? "" : ", ") + extension;
        warnings.push_back(argument + ": warning: no files with the extension" +
                           (extensions.size() > 1 ? "s " : " ") + names);
    }
    return inputs;
}

}  // namespace formulalex::cli
