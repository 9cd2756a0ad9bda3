// SPDX-License-Identifier: MIT
// The language server: the lifecycle, the open documents, and a handler
// for each request and notification.  It takes messages already read and
// parsed, and hands what it sends to a function; a handler's failure
// becomes an error response, never the end of the server.
#ifndef FORMULALEX_LSP_SERVER_H
#define FORMULALEX_LSP_SERVER_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lsp/hover.h"
#include "lsp/message_writer.h"
#include "lsp/protocol.h"
#include "lsp/semantic_tokens.h"

namespace formulalex::lsp {

class Server {
public:
    using Send = std::function<void(const JsonText &)>;

    Server(Send send, DocumentSettings defaults);

    // One message: a request, a notification, or a response (ignored).  The
    // server may take values out of it (the text of an opened document).
    void Handle(json &&message);
    // A message that could not be read: an error response with a null id.
    void Reject(int code, const std::string &why) noexcept;
    // A $/cancelRequest read ahead of the request it names, which is still
    // pending: the cancellation is kept until that request is answered.
    void NoteCancel(const json &id);
    // Called now and then while a long request is handled (SemanticData's
    // checkpoints) and before it is answered, so that cancellations that
    // came meanwhile are seen.  It answers false when the input has
    // ended and no exit notification was read: the client has gone, and a
    // long request then stops unanswered and the server exits.
    void SetCheckInput(std::function<bool()> check) { check_input_ = std::move(check); }

    // The methods it answers, and the notifications it knows (the others
    // are ignored), from its one table of methods: for the tests and the
    // fuzz target that drive it.
    static std::vector<std::string> RequestMethods();
    static std::vector<std::string> NotificationMethods();

    // After the exit notification, or when a long request found that the
    // client has gone.
    bool Exited() const { return exited_; }
    int ExitStatus() const { return shut_down_ ? 0 : 1; }

private:
    struct Open {
        Document document;
        std::string result_id;  // of the last semantic tokens sent in full or as edits
        // Those tokens, packed (SemanticData), kept only for a client that
        // asks for deltas; an answer being written shares them.
        std::shared_ptr<const std::string> data;
    };
    using Params = const Param &;
    // One method of the protocol and what handles it: as a request (its
    // answer is the result), as a notification, or both.
    struct Method {
        JsonText (Server::*request)(Params) = nullptr;
        void (Server::*notification)(Params) = nullptr;
        // Handled outside the session too: before initialize, and (a
        // notification) after shutdown.
        bool outside_session = false;
        // A request that can take long (the semantic tokens of a whole
        // document: millions of numbers): it looks at its input now and
        // then as it works (Checkpoints), and once more before it answers,
        // for a cancel that came meanwhile.  Any other is answered without
        // a look.
        bool long_running = false;
    };
    static const std::map<std::string, Method> &Methods();

    void Request(const json &id, const std::string &method, Params params);
    // A checkpoint of the request being handled: reads what waits on the
    // input; throws when the request is cancelled or the client has gone.
    void CheckIn();
    Checkpoint Checkpoints() {
        return [this] { CheckIn(); };
    }
    void Notification(const std::string &method, Params params);
    // The messages sent: a response, an error response, a notification, a
    // request to the client (each with an id of its own).
    void Respond(const json &id, JsonText &&result);
    void SendError(const json &id, int code, const std::string &message);
    void Notify(const char *method, JsonText &&params);
    void Ask(const char *method);
    void Publish(const std::string &uri, const Open &open);
    Open &Find(Params params);
    // window/showMessage: a message the user sees.
    void ShowMessage(int type, const std::string &message);
    // What failed outside a handler: an error response to a request, a log
    // message for a notification.
    void Unexpected(const json *id, const std::string &why) noexcept;
    void Log(const std::string &message);
    // A new result id for `data`, the tokens now sent, kept for the next
    // delta when the client asks for deltas.
    const std::string &Keep(Open &open, std::shared_ptr<const std::string> data);
    // The text offset of the params' position in the document.
    std::size_t CursorOf(const Document &document, Params params) const;

    JsonText Initialize(Params params);
    JsonText Shutdown(Params params);
    // A $/cancelRequest sent as a request: noted as it was read, answered.
    JsonText AnswerCancel(Params params);
    JsonText SemanticTokensFull(Params params);
    JsonText SemanticTokensDelta(Params params);
    JsonText SemanticTokensRange(Params params);
    JsonText Diagnostic(Params params);
    JsonText FoldingRange(Params params);
    JsonText DocumentSymbol(Params params);
    JsonText Completion(Params params);
    JsonText Hover(Params params);
    JsonText Definition(Params params);
    JsonText References(Params params);
    JsonText DocumentHighlight(Params params);
    JsonText PrepareRename(Params params);
    JsonText Rename(Params params);
    // initialized, and a $/cancelRequest (taken as it is read, by the
    // connection): nothing more to do.
    void Noted(Params params);
    void Exit(Params params);
    void DidOpen(Params params);
    void DidChange(Params params);
    void DidClose(Params params);
    void DidChangeConfiguration(Params params);

    Send send_;
    std::function<bool()> check_input_;
    const std::string *handling_ = nullptr;  // the id of the request being handled, as JSON text
    const DocumentSettings defaults_;        // what a setting unset (null) is
    DocumentSettings settings_;
    PositionEncoding encoding_ = PositionEncoding::kUtf16;
    bool multiline_tokens_ = false, refresh_tokens_ = false;
    bool token_deltas_ = false;  // the client sends semanticTokens/full/delta
    MarkupKind hover_format_ = MarkupKind::kMarkdown;
    bool constant_kind_ = false;  // the client's completion kinds hold Constant (21)
    // The client pulls diagnostics (textDocument.diagnostic): none are
    // pushed; it is asked to pull again after new settings when it can be.
    bool pull_diagnostics_ = false, refresh_diagnostics_ = false;
    bool initialized_ = false, shut_down_ = false, exited_ = false;
    std::map<std::string, Open> documents_;
    std::set<std::string> cancelled_;  // ids, as JSON text
    std::uint64_t next_result_ = 1;
    std::uint64_t next_request_ = 1;  // the id of the next request to the client
    std::string shown_error_;         // of the settings, shown once until settings apply
};

}  // namespace formulalex::lsp

#endif
