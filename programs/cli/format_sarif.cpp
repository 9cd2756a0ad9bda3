// SPDX-License-Identifier: MIT
// --format sarif: the problems of every file as one SARIF 2.1.0 log, for
// code-scanning services.  One run; its tool's rules are the library's
// kinds of problem (FORMULALEX_PROBLEM_TABLE), each rule's id the kind's
// name ("invalid-token") and its default level the kind's severity ("error"
// or "note").  Each problem is a result with that rule, its message, and
// its place: the file as a relative URI reference (or a file: URI for an
// absolute path), the line, the column in characters (the run's columnKind
// "unicodeCodePoints") and the byte offset and length.  The run's
// artifacts are the files, in the order read, with the encoding each was
// read in; a file that cannot be read is a notification of the
// invocation, which then did not succeed.  Written as the problems come:
// only the files' names and encodings are kept to the end.
#include <string>
#include <vector>

#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

// A file name as a URI reference: its UTF-8 with every byte but the
// unreserved ones and '/' percent-encoded; on Windows a backslash is a
// separator too.  An absolute path becomes a file: URI.
std::string Uri(const std::string &name) {
    const std::string utf8 = common::DisplayName(name);
    static const char hex[] = "0123456789ABCDEF";
    std::string uri;
#if defined(_WIN32)
    const bool drive = utf8.size() >= 2 && utf8[1] == ':' &&
                       ((utf8[0] >= 'A' && utf8[0] <= 'Z') || (utf8[0] >= 'a' && utf8[0] <= 'z'));
    if (drive) uri = "file:///" + utf8.substr(0, 2);
#else
    const bool drive = false;
#endif
    if (!drive && !utf8.empty() && utf8[0] == '/') uri = "file://";
    for (std::size_t i = drive ? 2 : 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~' || c == '/';
#if defined(_WIN32)
        if (c == '\\') {
            uri += '/';
            continue;
        }
#endif
        if (unreserved) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string Text(const std::string &utf8) {
    std::string text;
    common::AppendJsonString(text, utf8);
    return text;
}

class Sarif : public ProblemFormatter {
public:
    explicit Sarif(std::FILE *out) : ProblemFormatter(out, ColumnUnit::kChar) {
        std::string head =
            "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
            "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"formulalex\",\"version\":\"" +
            Text(FORMULALEX_VERSION) + "\",\"rules\":[";
        for (int kind = 0; kind < FORMULALEX_PROBLEM_KIND_COUNT; ++kind)
            head += std::string(kind == 0 ? "\n" : ",\n") + "{\"id\":\"" + Text(kKinds[kind].name) +
                    "\",\"defaultConfiguration\":{\"level\":\"" + Level(kKinds[kind].note) + "\"}}";
        head += "]}},\n\"columnKind\":\"unicodeCodePoints\",\"results\":[";
        std::fputs(head.c_str(), out_);
    }

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        files_.push_back({Uri(input.name), common::EncodingName(input.encoding)});
    }

    void Unreadable(const std::string &name, const std::string &reason) override {
        files_.push_back({Uri(name), ""});
        unreadable_ += std::string(unreadable_.empty() ? "\n" : ",\n") +
                       "{\"level\":\"error\",\"message\":{\"text\":\"" +
                       Text(common::DisplayName(name + ": " + reason)) + "\"}," +
                       Location(files_.size() - 1) + "}";
    }

    void End() override {
        std::string tail = "],\n\"artifacts\":[";
        for (std::size_t i = 0; i < files_.size(); ++i) {
            tail += std::string(i == 0 ? "\n" : ",\n") + "{\"location\":{\"uri\":\"" +
                    Text(files_[i].uri) + "\"}";
            if (!files_[i].encoding.empty()) tail += ",\"encoding\":\"" + files_[i].encoding + "\"";
            tail += "}";
        }
        tail += "],\n\"invocations\":[{\"executionSuccessful\":";
        tail += unreadable_.empty() ? "true" : "false";
        tail += ",\"toolExecutionNotifications\":[" + unreadable_ + "]}]}]}\n";
        std::fputs(tail.c_str(), out_);
    }

private:
    struct File {
        std::string uri;
        std::string encoding;  // empty: not read
    };

    static const char *Level(bool note) { return note ? "note" : "error"; }

    // The file `index` of the artifacts, and a region within it if any.
    std::string Location(std::size_t index, const std::string &region = "") const {
        return "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"" +
               Text(files_[index].uri) + "\",\"index\":" + std::to_string(index) + "}" + region +
               "}}]";
    }

    void Report(const Input &, const formulalex_problem &p) override {
        const int kind = p.kind >= 0 && p.kind < FORMULALEX_PROBLEM_KIND_COUNT ? p.kind : 0;
        const std::string region = ",\"region\":{\"startLine\":" + std::to_string(p.line) +
                                   ",\"startColumn\":" + std::to_string(Column(p)) +
                                   ",\"byteOffset\":" + std::to_string(p.offset) +
                                   ",\"byteLength\":" + std::to_string(p.length) + "}";
        const std::string result =
            std::string(results_++ == 0 ? "\n" : ",\n") + "{\"ruleId\":\"" +
            Text(kKinds[kind].name) + "\",\"ruleIndex\":" + std::to_string(kind) + ",\"level\":\"" +
            Level(p.severity == FORMULALEX_SEVERITY_NOTE) + "\",\"message\":{\"text\":\"" +
            Text(p.message) + "\"}," + Location(files_.size() - 1, region) + "}";
        std::fputs(result.c_str(), out_);
    }

    std::vector<File> files_;  // the artifacts, in the order read
    std::string unreadable_;   // the notifications, one per file that cannot be read
    std::size_t results_ = 0;
};

}  // namespace

std::unique_ptr<Formatter> MakeSarif(std::FILE *out) { return std::make_unique<Sarif>(out); }

}  // namespace formulalex::cli
