// SPDX-License-Identifier: MIT
// Heap use of the language server, counted by the counting allocator: a
// realistic document opened through a connection, its semantic tokens in
// full, one keystroke, the tokens again as an edit, and the tokens of the
// whole document as a range, for a client that asks for deltas; then the
// same but the delta for a client that does not; then a document of only
// `}` (every byte a problem), opened and edited, with the time each step
// took.  What the server sends is counted and thrown away.  Prints a
// Markdown section.
//
//   lsp_memory [MEGABYTES]    the document's size, default 1
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lsp/connection.h"
#include "counting_alloc.h"
#include "support/formula_generator.h"
#include "common/text_encoding.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

using lsp::json;

// What an editor holds for a file of realistic formulas opened as GBK: its
// characters as UTF-8, cut at a character's start to at most `size` bytes.
std::string EditorText(std::size_t size) {
    const std::string bytes = corpus::Realistic(size);
    std::string text;
    text.reserve(size + size / 4);
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        i += common::DecodeChar(bytes.data() + i, bytes.size() - i, common::Encoding::kGbk, c);
        common::AppendUtf8(text, c);
    }
    std::size_t cut = std::min(size, text.size());
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

std::string Framed(const json &message) {
    const std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json Request(int id, const char *method, json params) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const char *method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// A server whose messages are only counted (the bytes they take), fed
// `hello` (initialize and initialized) through a connection of its own.
struct Session {
    Session(const std::string &hello, const lsp::DocumentSettings &settings)
        : server(
              [this](const lsp::JsonText &message) {
                  lsp::WriteMessage(message,
                                    [this](const char *, std::size_t length) { sent += length; });
              },
              settings),
          connection(
              server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; }) {
        connection.Feed(hello.data(), hello.size());
        connection.HandleQueued();
    }
    std::size_t sent = 0;
    lsp::Server server;
    lsp::Connection connection;
};

struct Step {
    const char *what;
    std::string message;  // framed
};

// Feeds `hello` then each step to a new server, and prints a row per step;
// the bytes each step sent.
std::vector<std::size_t> Measure(const std::string &hello, const std::vector<Step> &steps,
                                 const lsp::DocumentSettings &settings, long long n) {
    counting::Reset();
    Session session(hello, settings);
    std::size_t &sent = session.sent;
    lsp::Connection &connection = session.connection;
    std::printf(
        "| step | bytes sent | peak heap | peak above the document | that ÷ document "
        "| the step's own | held after |\n|---|---:|---:|---:|---:|---:|---:|\n");
    std::vector<std::size_t> step_sent;
    for (const Step &step : steps) {
        sent = 0;
        const long long held_before = counting::Now().bytes_in_use;
        counting::RestartPeak();
        connection.Feed(step.message.data(), step.message.size());
        connection.HandleQueued();
        const counting::Counts c = counting::Now();
        step_sent.push_back(sent);
        std::printf("| %s | %zu | %lld | %lld | %.2f | %lld | %lld |\n", step.what, sent,
                    c.peak_bytes, c.peak_bytes - n,
                    static_cast<double>(c.peak_bytes - n) / static_cast<double>(n),
                    c.peak_bytes - held_before, c.bytes_in_use);
    }
    return step_sent;
}

// A document of `size` bytes of `}`: each is a problem, so what is
// published grows with the document unless it is capped.
void BracesOnly(std::size_t size) {
    const std::string hello = Framed(Request(1, "initialize", {{"capabilities", json::object()}}));
    const json uri = "file:///braces.fml";
    const json at = {{"line", 0}, {"character", size / 2}};
    const std::vector<Step> steps = {
        {"open (`didOpen`)",
         Framed(
             Notification("textDocument/didOpen",
                          {{"textDocument",
                            {{"uri", uri}, {"version", 1}, {"text", std::string(size, '}')}}}}))},
        {"one keystroke (`didChange`)",
         Framed(Notification(
             "textDocument/didChange",
             {{"textDocument", {{"uri", uri}, {"version", 2}}},
              {"contentChanges", {{{"range", {{"start", at}, {"end", at}}}, {"text", "}"}}}}}))},
    };
    counting::Reset();
    Session session(hello, lsp::DocumentSettings());
    std::size_t &sent = session.sent;
    lsp::Connection &connection = session.connection;
    std::printf(
        "\nA document of %zu bytes of `}`, every one a problem (default settings):\n\n"
        "| step | bytes sent | time | peak heap | the step's own | held after |\n"
        "|---|---:|---:|---:|---:|---:|\n",
        size);
    for (const Step &step : steps) {
        sent = 0;
        const long long held_before = counting::Now().bytes_in_use;
        counting::RestartPeak();
        const auto start = std::chrono::steady_clock::now();
        connection.Feed(step.message.data(), step.message.size());
        connection.HandleQueued();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        const counting::Counts c = counting::Now();
        std::printf("| %s | %zu | %.1f ms | %lld | %lld | %lld |\n", step.what, sent, took.count(),
                    c.peak_bytes, c.peak_bytes - held_before, c.bytes_in_use);
    }
}

}  // namespace

int main(int argc, char **argv) {
    const long megabytes = argc == 2 ? std::atol(argv[1]) : 1;
    if (argc > 2 || megabytes <= 0) {
        std::fprintf(stderr, "usage: lsp_memory [MEGABYTES]\n");
        return 2;
    }
    const std::string text = EditorText(static_cast<std::size_t>(megabytes) << 20);
    const long long n = static_cast<long long>(text.size());
    std::size_t lines = 0, middle_line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        ++lines;
        if (i < text.size() / 2) middle_line = lines;
    }
    const json document = {{"uri", "file:///memory.fml"}};
    const json middle = {{"line", middle_line}, {"character", 0}};
    // Every message is made before the counting starts: the client's bytes
    // are not the server's.
    const auto hello = [](const json &capabilities) {
        return Framed(Request(1, "initialize", {{"capabilities", capabilities}})) +
               Framed(Notification("initialized", {}));
    };
    const json deltas = {
        {"textDocument", {{"semanticTokens", {{"requests", {{"full", {{"delta", true}}}}}}}}}};
    const json opened = {
        {"uri", document["uri"]}, {"languageId", "formula"}, {"version", 1}, {"text", text}};
    const std::vector<Step> steps = {
        {"open (`didOpen`, diagnostics published)",
         Framed(Notification("textDocument/didOpen", {{"textDocument", opened}}))},
        {"`semanticTokens/full`",
         Framed(Request(2, "textDocument/semanticTokens/full", {{"textDocument", document}}))},
        {"one keystroke (`didChange`, diagnostics published)",
         Framed(
             Notification("textDocument/didChange",
                          {{"textDocument", {{"uri", document["uri"]}, {"version", 2}}},
                           {"contentChanges",
                            {{{"range", {{"start", middle}, {"end", middle}}}, {"text", "X"}}}}}))},
        {"`semanticTokens/full/delta`",
         Framed(Request(3, "textDocument/semanticTokens/full/delta",
                        {{"textDocument", document}, {"previousResultId", "1"}}))},
        {"`semanticTokens/range`, the whole document",
         Framed(Request(4, "textDocument/semanticTokens/range",
                        {{"textDocument", document},
                         {"range",
                          {{"start", {{"line", 0}, {"character", 0}}},
                           {"end", {{"line", lines + 1}, {"character", 0}}}}}}))},
    };
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = corpus::FunctionWords();
    settings.scan.keywords[1] = corpus::SeriesWords();

    std::printf(
        "\n## Language server memory\n\n"
        "A realistic document of %lld bytes (`corpus::Realistic`, its GBK read as an editor reads "
        "it, as UTF-8), written by `lsp_memory %ld`.  Each step is one message fed to an "
        "`lsp::Connection`; what the server sends is counted and thrown away.  Heap figures come "
        "from a counting allocator that replaces malloc for the whole process (usable bytes, "
        "allocator rounding included); they count what the server allocates (the server, the "
        "connection, the document, the answers), not the client's messages.  The step's own: "
        "its peak above the heap held before it.\n\n",
        n, megabytes);
    std::printf(
        "A client that asks for deltas (`semanticTokens.requests.full.delta`): the tokens sent are "
        "kept "
        "for the next delta.\n\n");
    const std::vector<std::size_t> step_sent = Measure(hello(deltas), steps, settings, n);
    std::printf(
        "\nA client that asks for no deltas (no capabilities of semantic tokens): the tokens sent "
        "are not "
        "kept, and it sends no delta.\n\n");
    std::vector<Step> no_deltas = steps;
    no_deltas.erase(no_deltas.begin() + 3);
    Measure(hello(json::object()), no_deltas, settings, n);
    // The share of the open step that is the JSON parser's alone: the
    // didOpen message's body parsed by nlohmann::json, nothing else.
    {
        const std::string &framed = steps[0].message;
        const std::string body = framed.substr(framed.find("\r\n\r\n") + 4);
        counting::Reset();
        counting::RestartPeak();
        const long long held_before = counting::Now().bytes_in_use;
        const json parsed = json::parse(body, nullptr, false);
        const counting::Counts c = counting::Now();
        std::printf(
            "\nThe didOpen message's body (%zu bytes) parsed by `nlohmann::json::parse` alone, "
            "outside "
            "the server: a peak of its own of %lld bytes (%.2f times the document), %lld held by "
            "the "
            "parsed message.\n",
            body.size(), c.peak_bytes - held_before,
            static_cast<double>(c.peak_bytes - held_before) / static_cast<double>(n),
            c.bytes_in_use - held_before);
        if (parsed.is_discarded()) return 1;
    }
    BracesOnly(static_cast<std::size_t>(megabytes) << 20);
    // The delta must have been answered with an edit, not with all the tokens.
    if (step_sent[3] * 100 > step_sent[1]) {
        std::fprintf(stderr, "lsp_memory: the delta took %zu bytes, the full answer %zu\n",
                     step_sent[3], step_sent[1]);
        return 1;
    }
    return 0;
}
