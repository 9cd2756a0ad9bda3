// SPDX-License-Identifier: MIT
// --format github: GitHub Actions workflow commands, which a workflow's log
// shows as annotations on the files' lines, one per problem:
//   ::error file=a.fml,line=4,col=4,title=invalid-token::invalid token "5DAYS"
// and "::notice ..." for a note; the column counts characters, and the
// title is the library's name of the kind.  A file that cannot be read is
// "::error file=NAME::cannot read: ...".  Values are escaped as GitHub's
// runner reads them: % CR LF as %25 %0D %0A, and in a property also : and ,
// as %3A and %2C.
#include <string>

#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

std::string Escaped(const std::string &value, bool property) {
    std::string out;
    for (const char c : value) {
        if (c == '%') out += "%25";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else if (property && c == ':') out += "%3A";
        else if (property && c == ',') out += "%2C";
        else out += c;
    }
    return out;
}

class Github : public ProblemFormatter {
public:
    explicit Github(std::FILE *out) : ProblemFormatter(out, ColumnUnit::kChar) {}

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        file_ = Escaped(common::DisplayName(input.name), true);
    }

    void Unreadable(const std::string &name, const std::string &reason) override {
        std::fprintf(out_, "::error file=%s::%s\n",
                     Escaped(common::DisplayName(name), true).c_str(),
                     Escaped(common::DisplayName(reason), false).c_str());
    }

private:
    void Report(const Input &, const formulalex_problem &p) override {
        std::fprintf(out_, "::%s file=%s,line=%zu,col=%zu,title=%s::%s\n",
                     p.severity == FORMULALEX_SEVERITY_NOTE ? "notice" : "error", file_.c_str(),
                     p.line, Column(p), Escaped(formulalex_problem_kind_name(p.kind), true).c_str(),
                     Escaped(p.message, false).c_str());
    }

    std::string file_;  // the file property, escaped
};

}  // namespace

std::unique_ptr<Formatter> MakeGithub(std::FILE *out) { return std::make_unique<Github>(out); }

}  // namespace formulalex::cli
