// SPDX-License-Identifier: MIT
// Fuzz target: the language server's message reader and what follows it.
// The input is fed to a connection in pieces of sizes taken from its end,
// after an initialize; whatever the bytes, the server must answer without
// failing, and everything it sends must be a framed JSON object whose
// Content-Length is the size of its body.
#include <algorithm>
#include <cstdint>
#include <string>

#include "lsp/connection.h"
#include "fuzz_support.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

void CheckFramed(const std::string &framed) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = 1 + input.Byte() % 64;
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA CLOSE";
    settings.encoding = input.Byte() & 1 ? common::Encoding::kGbk : common::Encoding::kUtf8;
    const std::string text = input.Rest();
    lsp::Server server([](const lsp::JsonText &message) { CheckFramed(lsp::Framed(message)); },
                       settings);
    lsp::Connection connection(
        server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; });
    const lsp::json initialize = {{"jsonrpc", "2.0"},
                                  {"id", 0},
                                  {"method", "initialize"},
                                  {"params", {{"capabilities", lsp::json::object()}}}};
    const std::string hello = lsp::Framed(lsp::JsonText(initialize));
    connection.Feed(hello.data(), hello.size());
    for (std::size_t i = 0; i < text.size(); i += piece) {
        connection.Feed(text.data() + i, std::min(piece, text.size() - i));
        connection.HandleQueued();
    }
    return 0;
}
