// SPDX-License-Identifier: MIT
// Fuzz target: the language server fed whole JSON-RPC messages built from
// the input.  Each step sends one message: initialize (again, too), open,
// change, close, configuration, a request for any method the server knows,
// a cancel (as a notification or a request, of an id sent or not),
// shutdown or exit; their members are of the shape the method wants, or
// missing, null, a number (whole, negative, past 2^31, a fraction, 1e300),
// a string, an array, an object or a nesting far past the bound.  Among the
// texts are lines of a one-byte token repeated up to 16 KiB times, and among
// the values objects and arrays of up to 5,000 objects and nestings up to
// the bound: the shapes that once took time of the square of their size.
// Whatever comes, everything the server sends must be a framed JSON object,
// every answer must name a request that was sent, and the server must live
// on: unless it was told to exit, a last shutdown request is answered.  The
// work is checked where it can be: every message sent parses in at most
// one event per byte, and the semantic tokens of each long line walk at
// most two characters per byte.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lsp/connection.h"
#include "lsp/message_parser.h"
#include "lsp/semantic_tokens.h"
#include "fuzz_support.h"
#include "support/framed.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;

// Every method the server knows, and one of each kind that it does not.
std::vector<std::string> Methods(std::vector<std::string> known, const char *unknown) {
    known.push_back(unknown);
    return known;
}
const std::vector<std::string> kRequests =
    Methods(lsp::Server::RequestMethods(), "workspace/unknown");
const std::vector<std::string> kNotifications =
    Methods(lsp::Server::NotificationMethods(), "$/setTrace");
const char *const kKeys[] = {"textDocument",
                             "uri",
                             "text",
                             "version",
                             "position",
                             "line",
                             "character",
                             "range",
                             "start",
                             "end",
                             "contentChanges",
                             "id",
                             "settings",
                             "formulalex",
                             "encoding",
                             "keywords1",
                             "keywords2",
                             "maxDiagnostics",
                             "capabilities",
                             "general",
                             "positionEncodings",
                             "previousResultId",
                             "initializationOptions",
                             "semanticTokens"};
const char *const kUris[] = {"file:///a.fml", "file:///b.fml"};
const char *const kTexts[] = {
    "MA5:=MA(CLOSE,5);\n", "{ open\n", "'", "\xE7\x9F\xAD\xF0\x9F\x98\x80:=1;\n", "}}}}",
    "A:=1;\r\nB:=@;",      ""};

class Builder {
public:
    explicit Builder(fuzz::Input &input) : in_(input) {}

    std::size_t Pick(std::size_t n) { return in_.Byte() % n; }

    // Text from the front of the input, a fragment of formulas, or a long
    // line of a one-byte token.
    std::string Text() {
        const std::size_t pick = Pick(32);
        if (pick == 0) return LongLine();
        if (pick < 16) return kTexts[Pick(std::size(kTexts))];
        return in_.Take(in_.Byte() % 48);
    }

    std::string LongLine() {
        static const char kUnits[] = "};@+-,()=#'{\"\x01";
        const std::string line(1 + in_.Word() % 16384, kUnits[Pick(sizeof kUnits - 1)]);
        // Its tokens, in full and for its last 2,000 bytes, cost a walk
        // linear in what each covers.
        const lsp::Document document(line, lsp::DocumentSettings());
        const std::size_t from = line.size() > 2000 ? line.size() - 2000 : 0;
        std::size_t walked = 0;
        lsp::SemanticData(document, lsp::PositionEncoding::kUtf16, false, 0, line.size(), nullptr,
                          &walked);
        FUZZ_CHECK(walked <= 2 * line.size(), "%zu characters walked for %zu bytes", walked,
                   line.size());
        lsp::SemanticData(document, lsp::PositionEncoding::kUtf16, false, from, line.size(),
                          nullptr, &walked);
        FUZZ_CHECK(walked <= 2 * (line.size() - from + lsp::LineIndex::kMarkSpacing),
                   "%zu characters walked for the last %zu bytes", walked, line.size() - from);
        return line;
    }

    // Many objects, as the members of an object or the elements of an
    // array, or arrays nested up to the bound.
    json Wide() {
        if (Pick(3) == 0) {
            json deep = json::array();
            for (unsigned depth = in_.Byte() % 250; depth > 0; --depth)
                deep = json::array({std::move(deep)});
            return deep;
        }
        const std::size_t count = 1 + in_.Word() % 5000;
        json wide = Pick(2) == 0 ? json::object() : json::array();
        for (std::size_t i = 0; i < count; ++i) {
            if (wide.is_object()) wide["k" + std::to_string(i)] = json::object();
            else wide.push_back(json::object());
        }
        return wide;
    }

    json Number() {
        switch (Pick(8)) {
        case 0: return -1;
        case 1: return 2147483648LL;
        case 2: return 18446744073709551615ULL;
        case 3: return 1e300;
        case 4: return -1.5;
        case 5: return 2.0;
        default: return Pick(8);
        }
    }

    // A value of any kind; depth bounds the values inside it.
    json Any(int depth) {
        switch (Pick(depth > 0 ? 10 : 5)) {
        case 0: return nullptr;
        case 1: return Number();
        case 2: return Text();
        case 3: return Pick(2) == 1;
        case 4: return Pick(2) == 0 ? json(kUris[Pick(2)]) : json(json::array());
        case 5: {
            json a = json::array();
            for (std::size_t n = Pick(4); n > 0; --n) a.push_back(Any(depth - 1));
            return a;
        }
        case 6: {
            json o = json::object();
            for (std::size_t n = Pick(4); n > 0; --n)
                o[kKeys[Pick(std::size(kKeys))]] = Any(depth - 1);
            return o;
        }
        case 7: return Deep();
        case 8:
            if (Pick(4) == 0) return Wide();
            return Any(depth - 1);
        default: return Any(depth - 1);
        }
    }

    // Arrays or objects nested past the bound the server sets.
    json Deep() {
        json v = Pick(2) == 0 ? json(1) : json::object();
        const unsigned levels = Pick(2) == 0 ? 300 : 2000;
        for (unsigned i = 0; i < levels; ++i)
            v = Pick(8) == 0 ? json{{"a", std::move(v)}} : json::array({std::move(v)});
        return v;
    }

    // The member as the method wants it, mostly; else any value, or absent.
    void Member(json &object, const char *key, json wanted) {
        switch (Pick(8)) {
        case 0: return;  // missing
        case 1: object[key] = Any(2); return;
        default: object[key] = std::move(wanted);
        }
    }

    json Position() {
        json p = json::object();
        Member(p, "line", Pick(4) == 0 ? Number() : json(Pick(4)));
        // Far along a long line too.
        Member(p, "character",
               Pick(4) == 0   ? Number()
               : Pick(4) == 0 ? json(in_.Word())
                              : json(Pick(16)));
        return p;
    }

    json Range() {
        json r = json::object();
        Member(r, "start", Position());
        Member(r, "end", Position());
        return r;
    }

    json Document(bool with_text) {
        json d = json::object();
        Member(d, "uri", kUris[Pick(2)]);
        if (with_text) Member(d, "text", Text());
        if (Pick(2) == 0) Member(d, "version", Pick(4) == 0 ? Number() : json(Pick(100)));
        return d;
    }

    json Settings() {
        json s = json::object();
        if (Pick(2) == 0) Member(s, "encoding", Pick(2) == 0 ? "gbk" : "utf-8");
        if (Pick(2) == 0) Member(s, "keywords1", "MA CLOSE");
        if (Pick(2) == 0) Member(s, "maxDiagnostics", Pick(2) == 0 ? Number() : json(1 + Pick(4)));
        return Pick(2) == 0 ? json{{"formulalex", s}} : s;
    }

    // Params of the shape `method` takes, members changed here and there.
    json Params(const std::string &method) {
        json p = json::object();
        if (method == "initialize") {
            json capabilities = json::object();
            if (Pick(2) == 0)
                capabilities["general"] = {
                    {"positionEncodings", Pick(2) == 0 ? json{"utf-8"} : Any(1)}};
            if (Pick(2) == 0) {
                const json full = {{"delta", Pick(2) == 0}};
                capabilities["textDocument"] = {
                    {"semanticTokens", {{"requests", {{"full", full}}}}}};
            }
            Member(p, "capabilities", capabilities);
            if (Pick(2) == 0) Member(p, "initializationOptions", Settings());
        } else if (method == "textDocument/didOpen") {
            Member(p, "textDocument", Document(true));
        } else if (method == "textDocument/didChange") {
            Member(p, "textDocument", Document(false));
            json changes = json::array();
            for (std::size_t n = Pick(3); n > 0; --n) {
                json change = {{"text", Text()}};
                if (Pick(3) != 0) Member(change, "range", Range());
                changes.push_back(Pick(8) == 0 ? Any(1) : change);
            }
            Member(p, "contentChanges", changes);
        } else if (method == "workspace/didChangeConfiguration") {
            Member(p, "settings", Settings());
        } else if (method == "$/cancelRequest") {
            Member(p, "id", Id());
        } else {
            Member(p, "textDocument", Document(false));
            if (Pick(2) == 0) Member(p, "position", Position());
            if (Pick(2) == 0) Member(p, "range", Range());
            if (Pick(4) == 0) Member(p, "previousResultId", Pick(2) == 0 ? json("1") : Any(1));
        }
        switch (Pick(10)) {
        case 0: return json();  // null, as some clients send for no params
        case 1: return Any(2);
        default: return p;
        }
    }

    // An id: one sent before, mostly, so that cancels find their requests.
    json Id() {
        switch (Pick(6)) {
        case 0: return "s" + std::to_string(Pick(4));
        case 1: return Any(1);
        default: return static_cast<int>(Pick(8));
        }
    }

    fuzz::Input &in_;
};

void CheckFramed(const std::string &framed, json &message) {
    const std::string head = "Content-Length: ";
    const std::size_t blank = framed.find("\r\n\r\n");
    FUZZ_CHECK(framed.compare(0, head.size(), head) == 0 && blank != std::string::npos, "%s",
               framed.c_str());
    const std::string length = framed.substr(head.size(), blank - head.size());
    FUZZ_CHECK(!length.empty() && length.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoull(length) == framed.size() - blank - 4,
               "%s", framed.c_str());
    message = json::parse(framed.begin() + static_cast<std::ptrdiff_t>(blank + 4), framed.end(),
                          nullptr, false);
    FUZZ_CHECK(message.is_object(), "%s", framed.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input input(data, size);
    Builder build(input);
    std::set<std::string> ids;  // of the requests sent, as JSON text
    bool final_answered = false;
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA CLOSE";
    lsp::Server server(
        [&](const lsp::JsonText &text) {
            json message;
            CheckFramed(framing::Framed(text), message);
            if (message.contains("method") || !message.contains("id") || message["id"].is_null())
                return;
            const std::string id = lsp::Dump(message["id"]);
            FUZZ_CHECK(ids.count(id) > 0, "an answer to a request never sent: %s",
                       lsp::Dump(message).c_str());
            if (id == "\"final\"") final_answered = true;
        },
        settings);
    lsp::Connection connection(
        server, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; });
    const auto send = [&](const json &message, std::size_t piece) {
        const std::string framed = framing::Framed(lsp::JsonText(message));
        const std::string body = framed.substr(framed.find("\r\n\r\n") + 4);
        std::string why;
        std::size_t events = 0;
        lsp::ParseMessage(body, why, &events);
        FUZZ_CHECK(events <= body.size(), "%zu events for %zu bytes", events, body.size());
        for (std::size_t i = 0; i < framed.size(); i += piece)
            connection.Feed(framed.data() + i, std::min(piece, framed.size() - i));
    };
    for (int step = 0; step < 24 && input.size() > 0 && !server.Exited(); ++step) {
        const bool request = build.Pick(2) == 0;
        const std::string method = request ? kRequests[build.Pick(kRequests.size())]
                                           : kNotifications[build.Pick(kNotifications.size())];
        json message = json::object();
        message["jsonrpc"] = build.Pick(16) == 0 ? build.Any(1) : json("2.0");
        if (request) {
            message["id"] = build.Id();
            ids.insert(lsp::Dump(message["id"]));
        }
        message["method"] = build.Pick(32) == 0 ? build.Any(1) : json(method);
        if (build.Pick(6) != 0) message["params"] = build.Params(method);
        // Messages read together (a cancel seen before its request is
        // handled), or handled one by one.
        send(message, 1 + build.Pick(4) * 64);
        if (build.Pick(3) != 0) connection.HandleQueued();
    }
    connection.HandleQueued();
    if (server.Exited()) return 0;
    ids.insert("\"final\"");
    send({{"jsonrpc", "2.0"}, {"id", "final"}, {"method", "shutdown"}}, 4096);
    connection.HandleQueued();
    FUZZ_CHECK(final_answered, "the server no longer answers");
    return 0;
}
