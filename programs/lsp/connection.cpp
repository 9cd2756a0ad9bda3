// SPDX-License-Identifier: MIT
// Reading, queueing and handing on the messages of one connection.
#include "lsp/connection.h"

#include <new>

#include "lsp/message_parser.h"

namespace formulalex::lsp {

namespace {
// Bytes from the read function pass through the framing reader to Take, which parses each message
// and queues it, and HandleQueued hands the queue to the server in order. The constructor installs
// ReadWaiting as the server's input check, so more input can be read and cancellations noted while
// a message is still being handled. Take and HandleQueued share pending_, which tells whether a
// cancellation names a request still open.
constexpr std::size_t kReadSize = 65536;
}

Connection::Connection(Server &server, std::function<std::size_t(char *, std::size_t)> read,
                       std::function<bool()> waiting)
    : server_(server), read_(std::move(read)), waiting_(std::move(waiting)) {
    // The callback holds this object's address, so the connection must not move or go away while
    // the server can still call it.
    server_.SetCheckInput([this] {
        ReadWaiting();
        // False only when input has ended with no exit notification among the messages read.
        return !ended_ || exit_read_;
    });
}

void Connection::Feed(const char *bytes, std::size_t length) {
    reader_.Feed(bytes, length, [this](MessageReader::Message &&m) { Take(std::move(m)); });
}

void Connection::Take(MessageReader::Message &&m) {
    try {
        if (!m.framed)
            return queue_.push_back(
                {false, json(), "unreadable headers: " + m.text, std::string()});
        std::string why;
        json value = ParseMessage(m.text, why);
        m.text = std::string();
        if (!why.empty()) return queue_.push_back({false, json(), why, std::string()});
        std::string key;
        if (value.is_object()) {
            const auto id = value.find("id"), method = value.find("method");
            // An id that is null or fractional does not count here: the message is queued all the
            // same, but with an empty key and no entry in pending_.
            const bool request = id != value.end() && method != value.end() &&
                                 (id->is_string() || id->is_number_integer());
            if (method != value.end() && *method == "$/cancelRequest") {
                const auto params = value.find("params");
                if (params != value.end() && params->is_object()) {
                    const auto cancelled = params->find("id");
                    if (cancelled != params->end() && pending_.count(Dump(*cancelled)) > 0)
                        server_.NoteCancel(*cancelled);
                }
                // As a notification it is done with; sent as a request, it
                // is answered in turn.
                if (!request) return;
            }
            // A count, not a flag: two open requests with id 7 make it 2, and the entry stays
            // until both are handled. The JSON text keeps 7 and "7" apart.
            if (request) ++pending_[key = Dump(*id)];
            else if (id == value.end() && method != value.end() && *method == "exit")
                exit_read_ = true;
        }
        queue_.push_back({true, std::move(value), std::string(), std::move(key)});
    } catch (const std::bad_alloc &) {
        // Answered at once, ahead of the messages queued before it.
        server_.Reject(kInternalError, "out of memory reading a message");
    }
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
        // Taken off the queue before it is handled, as the input check can append messages during
        // the call.
        Incoming next = std::move(queue_.front());
        queue_.pop_front();
        if (next.parsed) server_.Handle(std::move(next.value));
        else server_.Reject(kParseError, next.why);
        // Only now is the request closed, so a cancellation read while it was being handled still
        // found its id.
        if (!next.key.empty()) {
            const auto it = pending_.find(next.key);
            if (it != pending_.end() && --it->second == 0) pending_.erase(it);
        }
    }
}

int Connection::Run() {
    char buffer[kReadSize];
    while (!server_.Exited()) {
        if (queue_.empty()) {
            // Tested only with the queue empty, so that messages read before the end of input are
            // still handled.
            if (ended_) break;
            const std::size_t n = read_(buffer, sizeof buffer);
            if (n == 0) ended_ = true;
            Feed(buffer, n);
            // Takes in what else has arrived before handling starts, so a cancellation right
            // behind its request is noted first.
            ReadWaiting();
        }
        HandleQueued();
    }
    return server_.ExitStatus();
}

}  // namespace formulalex::lsp
