// SPDX-License-Identifier: MIT
// Fuzz target: the language server's message reader and what follows it.
// The input is fed to a connection in pieces of sizes taken from its end,
// after an initialize; whatever the bytes, the server must answer without
// failing, and everything it sends must be a framed JSON object whose
// Content-Length is the size of its body.  In one input in eight the bytes
// come after messages of the shapes that once took time of the square of
// their size: a document of one line of a one-byte token repeated up to
// 16 KiB times with requests for its semantic tokens, in full and for the
// range of its last 2,000 characters, and a request whose params hold up
// to 5,000 members that are objects, or arrays nested up to the bound.
// Those requests must be answered with a result, the tokens must cost at
// most two characters walked per byte (a range at most its own length and
// two marks' spacing), and the parser at most one event per byte.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "lsp/connection.h"
#include "lsp/message_parser.h"
#include "lsp/semantic_tokens.h"
#include "fuzz_support.h"
#include "support/framed.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

lsp::json CheckFramed(const std::string &framed) {
    const std::string head = "Content-Length: ";
    const std::size_t blank = framed.find("\r\n\r\n");
    FUZZ_CHECK(framed.compare(0, head.size(), head) == 0 && blank != std::string::npos, "%s",
               framed.c_str());
    const std::string length = framed.substr(head.size(), blank - head.size());
    const std::size_t body = blank + 4;
    FUZZ_CHECK(!length.empty() && length.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoull(length) == framed.size() - body,
               "%s", framed.c_str());
    const lsp::json message = lsp::json::parse(framed.begin() + static_cast<std::ptrdiff_t>(body),
                                               framed.end(), nullptr, false);
    FUZZ_CHECK(message.is_object(), "%s", framed.c_str());
    return message;
}

// One-byte tokens: a closing brace (invalid outside a comment), marks,
// an opening brace and a quote (a comment or a string to the end).
const char kUnits[] = "};@+-*/,()<>=#${'\"\x01";

// The characters walked for the tokens of `text` in full and for its
// last 2,000 bytes: the work is linear in what each covers.
void CheckTokenWork(const std::string &text, const lsp::DocumentSettings &settings) {
    const lsp::Document document(text, settings);
    const std::size_t end = document.Text().size(), from = end > 2000 ? end - 2000 : 0;
    for (const auto encoding : {lsp::PositionEncoding::kUtf16, lsp::PositionEncoding::kUtf8}) {
        std::size_t walked = 0;
        lsp::SemanticData(document, encoding, false, 0, end, nullptr, &walked);
        FUZZ_CHECK(walked <= 2 * end, "%zu characters walked for %zu bytes", walked, end);
        lsp::SemanticData(document, encoding, false, from, end, nullptr, &walked);
        FUZZ_CHECK(walked <= 2 * (end - from + lsp::LineIndex::kMarkSpacing),
                   "%zu characters walked for the last %zu of %zu bytes", walked, end - from, end);
    }
}

// The shapes that once took the square of their size, as framed messages;
// the ids of their requests go to `ids`.
std::string LongShapes(fuzz::Input &input, const lsp::DocumentSettings &settings,
                       std::set<std::string> &ids) {
    using lsp::json;
    std::string out;
    const auto add = [&](const json &message) {
        const std::string body = message.dump();
        std::string why;
        std::size_t events = 0;
        lsp::ParseMessage(body, why, &events);
        FUZZ_CHECK(why.empty() && events <= body.size(), "%s: %zu events for %zu bytes",
                   why.c_str(), events, body.size());
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (message.contains("id")) ids.insert(message["id"].get<std::string>());
    };
    const char unit = kUnits[input.Byte() % (sizeof kUnits - 1)];
    const std::string line(1 + input.Word() % 16384, unit);
    CheckTokenWork(line, settings);
    const json uri = {{"uri", "file:///long.fml"}};
    add({{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params", {{"textDocument", {{"uri", uri["uri"]}, {"version", 1}, {"text", line}}}}}});
    add({{"jsonrpc", "2.0"},
         {"id", "full"},
         {"method", "textDocument/semanticTokens/full"},
         {"params", {{"textDocument", uri}}}});
    const std::size_t from = line.size() > 2000 ? line.size() - 2000 : 0;
    const json range = {{"start", {{"line", 0}, {"character", from}}},
                        {"end", {{"line", 0}, {"character", line.size()}}}};
    add({{"jsonrpc", "2.0"},
         {"id", "range"},
         {"method", "textDocument/semanticTokens/range"},
         {"params", {{"textDocument", uri}, {"range", range}}}});
    // Many members that are objects, or elements, or nesting to the bound.
    const std::size_t count = 1 + input.Word() % 5000;
    json wide = input.Byte() & 1 ? json::object() : json::array();
    for (std::size_t i = 0; i < count; ++i) {
        if (wide.is_object()) wide["k" + std::to_string(i)] = json::object();
        else wide.push_back(json::object());
    }
    json deep = json::array();
    for (unsigned depth = input.Byte() % 250; depth > 0; --depth) deep = json::array({deep});
    add({{"jsonrpc", "2.0"},
         {"id", "wide"},
         {"method", "textDocument/foldingRange"},
         {"params", {{"textDocument", uri}, {"wide", wide}, {"deep", deep}}}});
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = 1 + input.Byte() % 64;
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA CLOSE";
    settings.encoding = input.Byte() & 1 ? common::Encoding::kGbk : common::Encoding::kUtf8;
    std::set<std::string> ids, answered;
    const std::string shapes = input.Byte() % 8 == 0 ? LongShapes(input, settings, ids) : "";
    const std::string text = input.Rest();
    lsp::Server server(
        [&](const lsp::JsonText &message) {
            const lsp::json m = CheckFramed(framing::Framed(message));
            if (m.contains("id") && m["id"].is_string() && ids.count(m["id"]) > 0) {
                FUZZ_CHECK(m.contains("result"), "%s", lsp::Dump(m).substr(0, 300).c_str());
                answered.insert(m["id"].get<std::string>());
            }
        },
        settings);
    lsp::Connection connection(
        server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; });
    const lsp::json initialize = {{"jsonrpc", "2.0"},
                                  {"id", 0},
                                  {"method", "initialize"},
                                  {"params", {{"capabilities", lsp::json::object()}}}};
    const std::string hello = framing::Framed(lsp::JsonText(initialize));
    connection.Feed(hello.data(), hello.size());
    connection.Feed(shapes.data(), shapes.size());
    connection.HandleQueued();
    FUZZ_CHECK(answered == ids, "%zu of %zu requests answered", answered.size(), ids.size());
    ids.clear();  // the bytes that follow may send the same ids
    for (std::size_t i = 0; i < text.size(); i += piece) {
        connection.Feed(text.data() + i, std::min(piece, text.size() - i));
        connection.HandleQueued();
    }
    return 0;
}
