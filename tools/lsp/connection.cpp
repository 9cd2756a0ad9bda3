// SPDX-License-Identifier: MIT
// Reading, queueing and handing on the messages of one connection.
#include "connection.h"

namespace lsp {

namespace {
// Moves messages from a byte source to the server in the order they came, except for
// cancellations. Run blocks in a read only when the queue is empty, Feed turns the bytes into
// queue entries, and HandleQueued passes these to the server. The server can also call ReadWaiting
// through the callback set in the constructor, so the queue may grow while a message is being
// handled.
constexpr std::size_t kReadSize = 65536;
}

Connection::Connection(Server &server, std::function<std::size_t(char *, std::size_t)> read,
                       std::function<bool()> waiting)
    : server_(server), read_(std::move(read)), waiting_(std::move(waiting)) {
    // The callback holds `this`, so the connection must stay at its address for as long as the
    // server may call it.
    server_.SetCheckInput([this] { ReadWaiting(); });
}

void Connection::Feed(const char *bytes, std::size_t length) {
    reader_.Feed(bytes, length, [this](MessageReader::Message &&m) {
        // Bad input is queued too, so its rejection keeps its place among the messages around it.
        if (!m.framed) return queue_.push_back({false, json(), "unreadable headers: " + m.text});
        json value = json::parse(m.text, nullptr, false);
        if (value.is_discarded()) return queue_.push_back({false, json(), "not JSON"});
        // A cancellation goes to the server at once; in the queue it would wait behind the very
        // request it names. The object test comes first because value() throws on other JSON
        // types.
        if (value.is_object() && value.value("method", json()) == "$/cancelRequest" && value.contains("params") &&
            value["params"].is_object())
            return server_.NoteCancel(value["params"].value("id", json()));
        queue_.push_back({true, std::move(value), std::string()});
    });
}

void Connection::ReadWaiting() {
    char buffer[kReadSize];
    while (!ended_ && waiting_()) {
        const std::size_t n = read_(buffer, sizeof buffer);
        if (n == 0) ended_ = true;
        Feed(buffer, n);
    }
}

void Connection::HandleQueued() {
    while (!queue_.empty() && !server_.Exited()) {
        // The entry leaves the queue before it is handled, since handling may append to the queue.
        Incoming next = std::move(queue_.front());
        queue_.pop_front();
        if (next.parsed) server_.Handle(std::move(next.value));
        else server_.Reject(kParseError, next.why);
    }
}

int Connection::Run() {
    char buffer[kReadSize];
    while (!server_.Exited()) {
        if (queue_.empty()) {
            // The end of input is looked at only once the queue is empty, so messages already read
            // are still handled.
            if (ended_) break;
            const std::size_t n = read_(buffer, sizeof buffer);
            if (n == 0) ended_ = true;
            Feed(buffer, n);
            ReadWaiting();
        }
        HandleQueued();
    }
    return server_.ExitStatus();
}

}  // namespace lsp
