// SPDX-License-Identifier: MIT
// A client of an lsp::Server for the tests, which reads every message the
// server sends as a client would: each framed with its exact length and
// parsed as JSON.
#ifndef FORMULALEX_TESTS_LSP_TEST_CLIENT_H
#define FORMULALEX_TESTS_LSP_TEST_CLIENT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/message_writer.h"
#include "lsp/server.h"
#include "support/framed.h"

namespace lsp = formulalex::lsp;

namespace testing_lsp {

using lsp::json;

class Client {
public:
    Client(const lsp::DocumentSettings &settings, const json &capabilities,
           const json &options = json::object())
        : server_([this](const lsp::JsonText &message) { Receive(framing::Framed(message)); },
                  settings) {
        initialize_ = Request("initialize",
                              {{"capabilities", capabilities}, {"initializationOptions", options}});
    }

    // The result of a request; null, with a failure, when there was none
    // (an error answers it).
    json Request(const std::string &method, const json &params) {
        const json answer = Answer(method, params);
        if (answer.contains("error")) ADD_FAILURE() << method << ": " << answer["error"].dump();
        return answer.value("result", json());
    }
    // The whole response to a request.
    json Answer(const std::string &method, const json &params) {
        const int id = next_id_++;
        server_.Handle({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        for (const json &m : received_)
            if (m.value("id", json()) == id) return m;
        ADD_FAILURE() << "no answer to " << method;
        return json::object();
    }
    void Notify(const std::string &method, const json &params) {
        server_.Handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    void Open(const std::string &uri, const std::string &text) {
        Notify("textDocument/didOpen",
               {{"textDocument",
                 {{"uri", uri}, {"languageId", "formula"}, {"version", 1}, {"text", text}}}});
    }
    // The params of the notifications of `method` received so far.
    std::vector<json> Notifications(const std::string &method) const {
        std::vector<json> found;
        for (const json &m : received_)
            if (!m.contains("id") && m.value("method", "") == method)
                found.push_back(m.value("params", json()));
        return found;
    }
    // The requests of `method` the server sent to the client so far.
    std::vector<json> ServerRequests(const std::string &method) const {
        std::vector<json> found;
        for (const json &m : received_)
            if (m.contains("id") && m.value("method", "") == method) found.push_back(m);
        return found;
    }
    // A response to a request the server sent.
    void Respond(const json &id, const json &result) {
        server_.Handle({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
    }
    // The messages received so far.
    std::size_t Received() const { return received_.size(); }
    const json &InitializeResult() const { return initialize_; }

private:
    void Receive(const std::string &framed) {
        const std::size_t blank = framed.find("\r\n\r\n");
        ASSERT_NE(blank, std::string::npos);
        const std::string body = framed.substr(blank + 4);
        ASSERT_EQ(framed.substr(0, blank), "Content-Length: " + std::to_string(body.size()));
        const json message = json::parse(body, nullptr, false);
        ASSERT_TRUE(message.is_object()) << body.substr(0, 200);
        received_.push_back(message);
    }

    lsp::Server server_;
    std::vector<json> received_;
    json initialize_;
    int next_id_ = 1;
};

}  // namespace testing_lsp

#endif
