// SPDX-License-Identifier: MIT
// The server on a byte stream: reads framed messages, parses them, notes
// cancellations as soon as they are read (of requests still pending only:
// one read, not yet answered), and hands the rest to the server in order.
// What the server sends goes to its own send function.
#ifndef FORMULALEX_LSP_CONNECTION_H
#define FORMULALEX_LSP_CONNECTION_H

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "lsp/message_reader.h"
#include "lsp/server.h"

namespace formulalex::lsp {

class Connection {
public:
    // `read` waits for bytes and answers 0 at the end of input; `waiting`
    // tells whether a read would not wait.
    Connection(Server &server, std::function<std::size_t(char *, std::size_t)> read,
               std::function<bool()> waiting);

    // Runs until the exit notification or the end of input; the exit status.
    int Run();

    // Feeds bytes read by someone else (the fuzz target).
    void Feed(const char *bytes, std::size_t length);
    // Hands the queued messages to the server.
    void HandleQueued();

private:
    struct Incoming {
        bool parsed;
        json value;       // when parsed
        std::string why;  // when not
        std::string key;  // a request's id as JSON text, else empty
    };
    void Take(MessageReader::Message &&message);
    void ReadWaiting();

    Server &server_;
    std::function<std::size_t(char *, std::size_t)> read_;
    std::function<bool()> waiting_;
    MessageReader reader_;
    std::deque<Incoming> queue_;
    std::map<std::string, std::size_t> pending_;  // requests read and not yet answered, by id
    bool ended_ = false;
    bool exit_read_ = false;  // an exit notification is among the messages read
};

}  // namespace formulalex::lsp

#endif
