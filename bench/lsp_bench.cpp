// SPDX-License-Identifier: MIT
// Benchmarks of the language server's documents: one keystroke in a 1 MB
// document (the scan again from the edited line), with and without the
// diagnostics sent after it, the semantic tokens of 1 MB, and the whole
// answer to a semanticTokens/full request for them, as the server frames it;
// a keystroke in a short document with long keyword lists; the tokens of
// one long line of closing braces, in full and for the range of its last
// 2,000 characters; and parsing a message of many members that are objects.
#include <benchmark/benchmark.h>

#include <string>

#include "lsp/connection.h"
#include "lsp/diagnostics.h"
#include "lsp/document.h"
#include "lsp/message_parser.h"
#include "lsp/semantic_tokens.h"
#include "support/token_store_access.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

// About 1 MB of formulas with comments, strings and Chinese names.
std::string Megabyte() {
    const std::string lines =
        "{ moving averages\n  of two lengths }\n"
        "\xE7\x9F\xAD\xE6\x9C\x9F:=MA(CLOSE,5); // short\n"
        "LONG:=MA(CLOSE,20);\n"
        "DIF:EMA(CLOSE,12)-EMA(CLOSE,26),COLORRED,LINETHICK2;\n"
        "DRAWTEXT(CROSS(\xE7\x9F\xAD\xE6\x9C\x9F,LONG),LOW*0.98,'buy'),COLOR0000FF;\n";
    std::string text;
    while (text.size() < (1u << 20)) text += lines;
    return text;
}

lsp::DocumentSettings Settings(common::Encoding encoding) {
    lsp::DocumentSettings s;
    s.encoding = encoding;
    s.scan.keywords[0] = "MA EMA CLOSE LOW CROSS";
    s.scan.keywords[1] = "DRAWTEXT";
    return s;
}

// Types a letter in the middle of the document and takes it back.
void Keystroke(benchmark::State &state, common::Encoding encoding, bool diagnostics) {
    lsp::Document document(Megabyte(), Settings(encoding));
    const std::size_t at = document.Text().find("LONG:=", document.Text().size() / 2);
    bool typed = false;
    for (auto _ : state) {
        if (typed) document.Replace(at, at + 1, "");
        else document.Replace(at, at, "X");
        typed = !typed;
        if (diagnostics)
            benchmark::DoNotOptimize(
                lsp::Diagnostics(document, lsp::PositionEncoding::kUtf16, 1000));
        benchmark::DoNotOptimize(lsp::TokenStoreAccess::LastScanned(document.Tokens()));
    }
}

// One keystroke in a short document (200 bytes) whose settings hold
// keyword lists of 100,000 words each: the lists must not be loaded again
// for the scan that follows the edit.
void KeystrokeLongLists(benchmark::State &state) {
    lsp::DocumentSettings settings;
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 100000; ++i)
            settings.scan.keywords[set] +=
                "W" + std::to_string(set) + "X" + std::to_string(i) + " ";
    std::string text;
    while (text.size() < 200) text += "A:=MA(CLOSE,5);\n";
    lsp::Document document(text, settings);
    bool typed = false;
    for (auto _ : state) {
        if (typed) document.Replace(50, 51, "");
        else document.Replace(50, 50, "X");
        typed = !typed;
        benchmark::DoNotOptimize(lsp::TokenStoreAccess::LastScanned(document.Tokens()));
    }
}

void SemanticTokens(benchmark::State &state, common::Encoding encoding) {
    const lsp::Document document(Megabyte(), Settings(encoding));
    for (auto _ : state)
        benchmark::DoNotOptimize(lsp::SemanticData(document, lsp::PositionEncoding::kUtf16, false,
                                                   0, document.Text().size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.Text().size()));
}

std::string Framed(const lsp::json &message) {
    const std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server with the document open; each iteration feeds it one request for
// the tokens in full, and what it sends is counted and thrown away.
void FullAnswer(benchmark::State &state) {
    std::size_t sent = 0;
    lsp::Server server(
        [&sent](const lsp::JsonText &message) {
            lsp::WriteMessage(message,
                              [&sent](const char *, std::size_t length) { sent += length; });
        },
        Settings(common::Encoding::kUtf8));
    lsp::Connection connection(
        server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; });
    const lsp::json uri = "file:///bench.fml";
    const std::string opening =
        Framed({{"jsonrpc", "2.0"},
                {"id", 0},
                {"method", "initialize"},
                {"params", {{"capabilities", lsp::json::object()}}}}) +
        Framed(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", Megabyte()}}}}}});
    connection.Feed(opening.data(), opening.size());
    connection.HandleQueued();
    const std::string request = Framed({{"jsonrpc", "2.0"},
                                        {"id", 1},
                                        {"method", "textDocument/semanticTokens/full"},
                                        {"params", {{"textDocument", {{"uri", uri}}}}}});
    for (auto _ : state) {
        sent = 0;
        connection.Feed(request.data(), request.size());
        connection.HandleQueued();
        benchmark::DoNotOptimize(sent);
    }
    // Fewer bytes than the document's tokens take: an error was answered.
    if (sent < (1u << 20)) state.SkipWithError("no tokens in the answer");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sent));
}

// One line of `}` (each an invalid token) of state.range(0) bytes: its
// tokens in full, and the answer to a semanticTokens/range request for its
// last 2,000 characters through a connection, positions converted and the
// answer written.
void LongLineTokens(benchmark::State &state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const lsp::Document document(std::string(size, '}'), lsp::DocumentSettings());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lsp::SemanticData(document, lsp::PositionEncoding::kUtf16, false, 0, size));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void LongLineRange(benchmark::State &state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::size_t sent = 0;
    lsp::Server server(
        [&sent](const lsp::JsonText &message) {
            lsp::WriteMessage(message,
                              [&sent](const char *, std::size_t length) { sent += length; });
        },
        lsp::DocumentSettings());
    lsp::Connection connection(
        server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; });
    const lsp::json uri = "file:///long.fml";
    const std::string opening =
        Framed({{"jsonrpc", "2.0"},
                {"id", 0},
                {"method", "initialize"},
                {"params", {{"capabilities", lsp::json::object()}}}}) +
        Framed({{"jsonrpc", "2.0"},
                {"method", "textDocument/didOpen"},
                {"params",
                 {{"textDocument",
                   {{"uri", uri}, {"version", 1}, {"text", std::string(size, '}')}}}}}});
    connection.Feed(opening.data(), opening.size());
    connection.HandleQueued();
    const lsp::json range = {{"start", {{"line", 0}, {"character", size - 2000}}},
                             {"end", {{"line", 0}, {"character", size}}}};
    const std::string request =
        Framed({{"jsonrpc", "2.0"},
                {"id", 1},
                {"method", "textDocument/semanticTokens/range"},
                {"params", {{"textDocument", {{"uri", uri}}}, {"range", range}}}});
    for (auto _ : state) {
        sent = 0;
        connection.Feed(request.data(), request.size());
        connection.HandleQueued();
        benchmark::DoNotOptimize(sent);
    }
    // 2,000 tokens of five numbers, most of a byte and a comma each.
    if (sent < 10000) state.SkipWithError("no tokens in the answer");
}

// A notification whose params are an object of state.range(0) members,
// each an empty object: {"k0":{},"k1":{},...}.
void ManyMembers(benchmark::State &state) {
    std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"formulalex/none\",\"params\":{";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        body += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":{}";
    body += "}}";
    for (auto _ : state) {
        std::string why;
        benchmark::DoNotOptimize(lsp::ParseMessage(body, why));
        if (!why.empty()) state.SkipWithError(why.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void Open(benchmark::State &state, common::Encoding encoding) {
    const std::string text = Megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(lsp::Document(text, Settings(encoding)).Tokens().Count());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(Keystroke, utf8, common::Encoding::kUtf8, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, gbk, common::Encoding::kGbk, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, utf8_with_diagnostics, common::Encoding::kUtf8, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SemanticTokens, utf8, common::Encoding::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SemanticTokens, gbk, common::Encoding::kGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokeLongLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, utf8, common::Encoding::kUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(LongLineTokens)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(LongLineRange)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyMembers)->Arg(40000)->Arg(199990)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
