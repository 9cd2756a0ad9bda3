// SPDX-License-Identifier: MIT
// Fuzz target: the language server's message reader and what follows it.
// The input is fed to a connection in pieces of sizes taken from its end,
// after an initialize; whatever the bytes, the server must answer without
// failing, and everything it sends must be a framed JSON object.
#include <algorithm>
#include <cstdint>
#include <string>

#include "connection.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::size_t piece = 1 + input.Byte() % 64;
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA CLOSE";
    settings.encoding = input.Byte() & 1 ? tool::Encoding::kGbk : tool::Encoding::kUtf8;
    const std::string text = input.Rest();
    lsp::Server server(
        [](const lsp::json &message) {
            const std::string framed = lsp::Frame(message);
            FUZZ_CHECK(message.is_object() && framed.compare(0, 16, "Content-Length: ") == 0, "%s", framed.c_str());
        },
        settings);
    lsp::Connection connection(
        server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; });
    const std::string hello = lsp::Frame(
        {{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", {{"capabilities", lsp::json::object()}}}});
    connection.Feed(hello.data(), hello.size());
    for (std::size_t i = 0; i < text.size(); i += piece) {
        connection.Feed(text.data() + i, std::min(piece, text.size() - i));
        connection.HandleQueued();
    }
    return 0;
}
