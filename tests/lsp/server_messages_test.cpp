// SPDX-License-Identifier: MIT
// Messages as a careless or hostile client sends them, through a connection
// as the server reads them from its input: params of every kind (null as
// none), nesting past the bound, bodies of many small values, cancellations
// (as requests, of ids never sent, after their answer), a failed
// initialize, numbers out of range, and memory that runs out.  Each is
// answered or ignored, and the server goes on to answer what comes next,
// in the user's words rather than the JSON library's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "address_space_limit.h"
#include "lsp/connection.h"
#include "lsp/message_parser.h"
#include "support/framed.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;

std::string Frame(const std::string &body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Request(const json &id, const std::string &method, const json &params) {
    return Frame(
        json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
}
std::string Notify(const std::string &method, const json &params) {
    return Frame(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
}

const std::string kInitialize = Request(0, "initialize", {{"capabilities", json::object()}});
const std::string kShutdown = Request("end", "shutdown", nullptr) + Notify("exit", nullptr);

// A server behind a connection, fed bytes and handing back what it sent.
class Session {
public:
    Session()
        : server_([this](const lsp::JsonText &m) { Receive(framing::Framed(m)); },
                  lsp::DocumentSettings()),
          connection_(
              server_, [](char *, std::size_t) { return std::size_t(0); }, [] { return false; }) {}

    // The bytes are all read before any message is handled, as when they
    // wait on the input together.
    Session &Send(const std::string &bytes) {
        connection_.Feed(bytes.data(), bytes.size());
        connection_.HandleQueued();
        return *this;
    }

    const std::vector<json> &Sent() const { return sent_; }
    // The answer to the request `id`; null when there is none.
    json Answer(const json &id) const {
        json found;
        int answers = 0;
        for (const json &m : sent_)
            if (m.contains("id") && m["id"] == id && !m.contains("method")) found = m, ++answers;
        EXPECT_LE(answers, 1) << "answers to " << id.dump();
        return found;
    }
    int ErrorCode(const json &id) const {
        const json a = Answer(id);
        return a.contains("error") ? a["error"].value("code", 0) : 0;
    }
    std::string ErrorMessage(const json &id) const {
        const json a = Answer(id);
        return a.contains("error") ? a["error"].value("message", std::string()) : std::string();
    }
    bool Exited() const { return server_.Exited(); }
    int ExitStatus() const { return server_.ExitStatus(); }

private:
    void Receive(const std::string &framed) {
        const std::size_t blank = framed.find("\r\n\r\n");
        ASSERT_NE(blank, std::string::npos);
        const json message = json::parse(framed.substr(blank + 4), nullptr, false);
        ASSERT_TRUE(message.is_object());
        // Words for the user, not the JSON library's.
        EXPECT_EQ(message.dump().find("json.exception"), std::string::npos) << message.dump();
        sent_.push_back(message);
    }

    lsp::Server server_;
    lsp::Connection connection_;
    std::vector<json> sent_;
};

TEST(ServerMessages, NullParamsAreNoParams) {
    Session s;
    s.Send(Request(1, "initialize", nullptr)).Send(kShutdown);
    EXPECT_TRUE(s.Answer(1).contains("result")) << s.Answer(1).dump();
    EXPECT_EQ(s.Answer("end"), (json{{"jsonrpc", "2.0"}, {"id", "end"}, {"result", nullptr}}));
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitStatus(), 0);
}

// Every method the server knows but those that end it, and one it does not.
std::vector<std::string> MethodsBut(std::vector<std::string> known, const std::string &ender) {
    known.erase(std::remove(known.begin(), known.end(), ender), known.end());
    known.push_back("formulalex/none");
    return known;
}
const std::vector<std::string> kRequests = MethodsBut(lsp::Server::RequestMethods(), "shutdown");
const std::vector<std::string> kNotifications =
    MethodsBut(lsp::Server::NotificationMethods(), "exit");

// Params that are not an object, and objects whose members are of every
// wrong kind: before initialize and after it, each request is answered
// once and each notification is ignored or logged.
TEST(ServerMessages, ParamsOfAnyKindNeverEndTheServer) {
    const json bad = json::array(
        {json::array(),
         5,
         -1.5,
         "text",
         true,
         json::array({1, 2}),
         {{"textDocument", json::array()}},
         {{"textDocument", {{"uri", 7}}}, {"id", json::array()}, {"settings", 3}},
         {{"textDocument", {{"uri", "file:///a.fml"}, {"text", json::object()}}},
          {"contentChanges", "x"},
          {"position", json::array()},
          {"range", 1}},
         {{"textDocument", {{"uri", "file:///a.fml"}}},
          {"contentChanges", json::array({7, {{"text", 1}}, {{"range", "x"}, {"text", ""}}})},
          {"position", {{"line", "1"}, {"character", nullptr}}},
          {"range", {{"start", 0}, {"end", json::array()}}},
          {"previousResultId", 3}},
         {{"capabilities", json::array()}, {"initializationOptions", 5}}});
    for (const bool initialized : {false, true}) {
        SCOPED_TRACE(initialized ? "after initialize" : "before initialize");
        Session s;
        if (initialized)
            s.Send(kInitialize)
                .Send(Notify("textDocument/didOpen",
                             {{"textDocument", {{"uri", "file:///a.fml"}, {"text", "A:=1;"}}}}));
        int id = 100;
        for (const json &params : bad) {
            for (const std::string &method : kNotifications) s.Send(Notify(method, params));
            for (const std::string &method : kRequests) {
                SCOPED_TRACE(method + " " + params.dump());
                s.Send(Request(++id, method, params));
                EXPECT_FALSE(s.Answer(id).is_null()) << "no answer";
            }
        }
        s.Send(Request(1, "initialize", {{"capabilities", json::object()}})).Send(kShutdown);
        EXPECT_TRUE(s.Exited());
        EXPECT_EQ(s.ExitStatus(), 0);
        EXPECT_TRUE(s.Answer("end").contains("result"));
    }
}

// `depth` arrays, one inside the other.
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ServerMessages, NestingPastTheBoundIsAParseErrorWhereverItIs) {
    const std::string deep = Nested(90000);
    const std::string places[] = {
        "{\"jsonrpc\":\"2.0\",\"id\":" + deep + ",\"method\":\"initialize\",\"params\":{}}",
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":" + deep + ",\"params\":{}}",
        "{\"jsonrpc\":" + deep + ",\"id\":3,\"method\":\"initialize\",\"params\":{}}",
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"initialize\",\"params\":{\"capabilities\":" +
            deep + "}}",
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"initialize\",\"params\":{"
        "\"initializationOptions\":" +
            deep + "}}",
        "{\"jsonrpc\":\"2.0\",\"method\":\"$/cancelRequest\",\"params\":{\"id\":" + deep + "}}",
        "{\"jsonrpc\":\"2.0\",\"method\":\"workspace/"
        "didChangeConfiguration\",\"params\":{\"settings\":" +
            deep + "}}",
        deep,
    };
    for (const std::string &body : places) {
        SCOPED_TRACE(body.substr(0, 80));
        Session s;
        s.Send(Frame(body));
        ASSERT_EQ(s.Sent().size(), 1u);
        EXPECT_EQ(s.Sent()[0]["error"]["code"], lsp::kParseError);
        EXPECT_EQ(s.Sent()[0]["error"]["message"], "nested more than 256 deep");
        s.Send(kInitialize).Send(kShutdown);
        EXPECT_EQ(s.ExitStatus(), 0);
    }
    // Within the bound, the same is read.
    Session s;
    s.Send(Request(3, "initialize",
                   {{"capabilities", json::object()},
                    {"initializationOptions", json::parse(Nested(lsp::kMostDepth - 3))}}));
    EXPECT_TRUE(s.Answer(3).contains("result")) << s.Answer(3).dump();
}

TEST(ServerMessages, ABodyOfTooManyValuesIsRefused) {
    std::string values = "[]";
    for (std::size_t i = 1; i <= lsp::kMostValues; ++i) values += ",[]";
    Session s;
    s.Send(
        Frame("{\"jsonrpc\":\"2.0\",\"method\":\"formulalex/none\",\"params\":[" + values + "]}"));
    ASSERT_EQ(s.Sent().size(), 1u);
    EXPECT_EQ(s.Sent()[0]["error"]["code"], lsp::kParseError);
    EXPECT_EQ(s.Sent()[0]["error"]["message"], "more than 200000 values");
    // A document's text is one value, however long.
    const json big = {{"uri", "file:///big.fml"}, {"text", std::string(4 << 20, 'A')}};
    s.Send(kInitialize).Send(Notify("textDocument/didOpen", {{"textDocument", big}}));
    s.Send(Request(5, "textDocument/documentSymbol",
                   {{"textDocument", {{"uri", "file:///big.fml"}}}}));
    EXPECT_TRUE(s.Answer(5).contains("result")) << s.Answer(5).dump().substr(0, 200);
}

// Many objects within the bounds, members of one object or elements of an
// array, are read and the request answered.
TEST(ServerMessages, ABodyOfManyObjectsIsRead) {
    std::string members, elements;
    for (int i = 0; i < 199990; ++i) {
        members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":{}";
        elements += i ? ",{}" : "{}";
    }
    const std::string bodies[] = {
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"initialize\",\"params\":{"
        "\"capabilities\":{" +
            members + "}}}",
        "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"initialize\",\"params\":{"
        "\"capabilities\":{},\"initializationOptions\":{\"list\":[" +
            elements + "]}}}",
    };
    for (const std::string &body : bodies) {
        Session s;
        s.Send(Frame(body));
        EXPECT_TRUE(s.Answer(3).contains("result")) << s.Answer(3).dump().substr(0, 200);
    }
}

TEST(ServerMessages, ACancelSentAsARequestIsAnswered) {
    Session s;
    s.Send(kInitialize).Send(Request(7, "$/cancelRequest", {{"id", 3}}));
    EXPECT_EQ(s.Answer(7), (json{{"jsonrpc", "2.0"}, {"id", 7}, {"result", nullptr}}));
}

TEST(ServerMessages, CancelsCountOnlyForRequestsStillPending) {
    const json uri = {{"textDocument", {{"uri", "file:///c.fml"}}}};
    Session s;
    s.Send(kInitialize)
        .Send(Notify("textDocument/didOpen",
                     {{"textDocument", {{"uri", "file:///c.fml"}, {"text", "A:=1;"}}}}));
    // Read together: the cancel finds its request still queued.
    s.Send(Request(4, "textDocument/foldingRange", uri) + Notify("$/cancelRequest", {{"id", 4}}));
    EXPECT_EQ(s.ErrorCode(4), lsp::kRequestCancelled);
    // A cancel after the answer, or of an id never sent, is not kept for a
    // later request with that id.
    s.Send(Request(5, "textDocument/foldingRange", uri));
    s.Send(Notify("$/cancelRequest", {{"id", 5}}));
    for (int id = 1000; id < 101000; ++id) s.Send(Notify("$/cancelRequest", {{"id", id}}));
    s.Send(Request(5, "textDocument/documentSymbol", uri))
        .Send(Request(1500, "textDocument/documentSymbol", uri));
    int answers = 0;
    for (const json &m : s.Sent())
        if (m.value("id", json()) == 5 || m.value("id", json()) == 1500) {
            EXPECT_TRUE(m.contains("result")) << m.dump();
            ++answers;
        }
    EXPECT_EQ(answers, 3);
}

TEST(ServerMessages, AFailedInitializeChangesNothing) {
    Session s;
    s.Send(Request(1, "initialize",
                   {{"capabilities", {{"general", {{"positionEncodings", {"utf-8"}}}}}},
                    {"initializationOptions", {{"encoding", 5}}}}));
    EXPECT_EQ(s.ErrorCode(1), lsp::kInvalidParams);
    EXPECT_EQ(s.ErrorMessage(1), "formulalex.encoding: 5 is neither \"utf-8\" nor \"gbk\"");
    s.Send(Request(2, "initialize", {{"capabilities", json::object()}}));
    EXPECT_EQ(s.Answer(2)["result"]["capabilities"]["positionEncoding"], "utf-16");
}

TEST(ServerMessages, AnUnknownPositionEncodingFailsInitialize) {
    Session s;
    s.Send(Request(1, "initialize",
                   {{"capabilities", json::object()},
                    {"initializationOptions", {{"positionEncoding", "utf-32"}}}}));
    EXPECT_EQ(s.ErrorCode(1), lsp::kInvalidParams);
    EXPECT_EQ(s.ErrorMessage(1),
              "params.initializationOptions.positionEncoding: expected \"utf-8\" or \"utf-16\"");
    s.Send(Request(2, "initialize", {{"capabilities", json::object()}}));
    EXPECT_EQ(s.Answer(2)["result"]["capabilities"]["positionEncoding"], "utf-16");
}

TEST(ServerMessages, NumbersAreWholeNumbersInRange) {
    const json uri = {{"uri", "file:///n.fml"}};
    const char *const kRange = "expected a number from 0 to 2147483647";
    const struct {
        json value;
        const char *why;      // as a position
        const char *version;  // as a version; null: taken
    } numbers[] = {
        {1e300, "expected a whole number", "expected a whole number"},
        {-1.5, "expected a whole number", "expected a whole number"},
        {2.0, "expected a whole number", "expected a whole number"},
        {-1, kRange, nullptr},
        {2147483648LL, kRange, "expected a number from -2147483648 to 2147483647"},
        {18446744073709551615ULL, kRange, "expected a number from -2147483648 to 2147483647"},
        {"1", "expected a number, not a string", "expected a number, not a string"},
        {json::array(), "expected a number, not an array", "expected a number, not an array"},
        {nullptr, "missing", nullptr},
    };
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.value.dump());
        Session s;
        const json opened = {{"uri", "file:///n.fml"}, {"text", "A:=1;\n"}};
        s.Send(kInitialize).Send(Notify("textDocument/didOpen", {{"textDocument", opened}}));
        const json range = {{"start", {{"line", n.value}, {"character", 0}}},
                            {"end", {{"line", 1}, {"character", 0}}}};
        s.Send(Request(2, "textDocument/semanticTokens/range",
                       {{"textDocument", uri}, {"range", range}}));
        EXPECT_EQ(s.ErrorCode(2), lsp::kInvalidParams);
        EXPECT_EQ(s.ErrorMessage(2), std::string("params.range.start.line: ") + n.why);
        const json position = {{"line", 0}, {"character", n.value}};
        s.Send(Request(3, "textDocument/hover", {{"textDocument", uri}, {"position", position}}));
        EXPECT_EQ(s.ErrorCode(3), lsp::kInvalidParams);
        EXPECT_EQ(s.ErrorMessage(3), std::string("params.position.character: ") + n.why);
        // A version out of range: the change is refused and logged, the
        // document stays as it was.
        s.Send(Notify("textDocument/didChange",
                      {{"textDocument", {{"uri", "file:///n.fml"}, {"version", n.value}}},
                       {"contentChanges", {{{"text", "B:=@;"}}}}}));
        ASSERT_FALSE(s.Sent().empty());
        if (n.version) {
            EXPECT_EQ(s.Sent().back().value("method", ""), "window/logMessage");
            EXPECT_EQ(
                s.Sent().back()["params"]["message"],
                std::string("textDocument/didChange: params.textDocument.version: ") + n.version);
        } else {
            EXPECT_EQ(s.Sent().back().value("method", ""), "textDocument/publishDiagnostics");
        }
    }
}

#ifndef FORMULALEX_NO_ADDRESS_SPACE_LIMIT
// Memory that runs out while a message is read or handled is answered, and
// the server answers the next message.
TEST(ServerMessagesDeathTest, MemoryThatRunsOutIsAnsweredAndTheServerGoesOn) {
    const std::size_t size = std::size_t(96) << 20;
    const std::string big =
        Notify("textDocument/didOpen",
               {{"textDocument", {{"uri", "file:///m.fml"}, {"text", std::string(size, '}')}}}});
    testing_support::InChildUnderCap(std::size_t(64) << 20, [&] {
        Session s;
        s.Send(kInitialize);
        // Fed in pieces, as a pipe hands them over.
        for (std::size_t at = 0; at < big.size(); at += 1 << 16) s.Send(big.substr(at, 1 << 16));
        s.Send(kShutdown);
        bool told = false;
        for (const json &m : s.Sent()) told |= m.dump().find("out of memory") != std::string::npos;
        if (!told) return std::fprintf(stderr, "no word of the memory that ran out\n"), 1;
        if (!s.Exited() || s.ExitStatus() != 0)
            return std::fprintf(stderr, "no exit after shutdown\n"), 2;
        return 0;
    });
}
#endif

}  // namespace
