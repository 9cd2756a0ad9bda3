// SPDX-License-Identifier: MIT
// Dispatching the messages of the Language Server Protocol.
#include "lsp/server.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "lsp/completion.h"
#include "lsp/definition.h"
#include "lsp/diagnostics.h"
#include "lsp/folding.h"
#include "lsp/highlights.h"
#include "lsp/hover.h"
#include "lsp/references.h"
#include "lsp/rename.h"
#include "lsp/semantic_tokens.h"
#include "lsp/settings.h"
#include "lsp/symbols.h"

namespace formulalex::lsp {

namespace {

// The integer test fails a fraction such as 1.5 and a null, so an id that passes can be written
// back unchanged and serve as a key among the cancellations.
bool ValidId(const json &id) { return id.is_number_integer() || id.is_string(); }

// Thrown at a checkpoint when the input has ended with no exit read.
struct ClientGone {};

}  // namespace

// The copy into defaults_ has to come before the move into settings_. Members are initialised in
// the order the class declares them, not in the order written here, so defaults_ must stay
// declared ahead of settings_.
Server::Server(Send send, DocumentSettings defaults)
    : send_(std::move(send)), defaults_(defaults), settings_(std::move(defaults)) {}

// Takes the result over by move, so a large one is not copied on its way into the response.
void Server::Respond(const json &id, JsonText &&result) {
    JsonText response;
    send_(response.Object()
              .Member("jsonrpc", "2.0")
              .Member("id", id)
              .Member("result", std::move(result))
              .End());
}

// The first End closes the nested error object, the second the whole message. A null id is
// allowed: it answers a message whose own id could not be read.
void Server::SendError(const json &id, int code, const std::string &message) {
    JsonText response;
    send_(response.Object()
              .Member("jsonrpc", "2.0")
              .Member("id", id)
              .Key("error")
              .Object()
              .Member("code", code)
              .Member("message", message)
              .End()
              .End());
}

// With no id in it the message expects no response, so nothing is remembered about it.
void Server::Notify(const char *method, JsonText &&params) {
    JsonText message;
    send_(message.Object()
              .Member("jsonrpc", "2.0")
              .Member("method", method)
              .Member("params", std::move(params))
              .End());
}

void Server::Ask(const char *method) {
    // The client's response is read as any response is, and left unread:
    // the ids are told apart only so that no two requests share one.
    JsonText request;
    send_(request.Object()
              .Member("jsonrpc", "2.0")
              .Member("id", "formulalex-" + std::to_string(next_request_++))
              .Member("method", method)
              .End());
}

// For a message with no usable id, hence the null one in the error. Being noexcept, it has to
// swallow a failure to build or send the error: one that got out would end the process.
void Server::Reject(int code, const std::string &why) noexcept {
    try {
        SendError(nullptr, code, why);
    } catch (...) {
        // Not even the error could be sent: the message is dropped.
    }
}

// The key is the dumped id, and Request looks its own id up in the same form; the two must go on
// building the key alike. An id that could belong to no request is ignored.
void Server::NoteCancel(const json &id) {
    if (ValidId(id)) cancelled_.insert(Dump(id));
}

// Sorts a message into request, notification, response or malformed. The id is checked first, so
// that the errors found after it can name the request they answer.
void Server::Handle(json &&message) {
    // Everything a message sets off runs in here: whatever fails, memory
    // that cannot be had included, is answered (a request) or logged (a
    // notification), and the server goes on.
    const json *id = nullptr;
    try {
        if (!message.is_object()) return Reject(kInvalidRequest, "a message is a JSON object");
        const auto has_id = message.find("id");
        if (has_id != message.end()) {
            if (!ValidId(*has_id)) return Reject(kInvalidRequest, "an id is a number or a string");
            // Set only once the id is known to be valid. The handlers at the end read it to tell a
            // request, which gets an error response, from a notification, which is logged. It
            // points into the message, which outlives them.
            id = &*has_id;
        }
        const auto method = message.find("method");
        if (method == message.end()) {
            // The answers to what Ask sends arrive here, and are dropped.
            if (id && (message.contains("result") || message.contains("error")))
                return;  // a response
            // A default json is null, so a message without an id is answered with a null one.
            return SendError(id ? *id : json(), kInvalidRequest, "no method");
        }
        // Params that are null are no params: some clients send null for
        // requests that take none.  The message is done with after its
        // handler, which may take values out of it (an opened text).
        json none;
        const auto params = message.find("params");
        // Not const, since a handler may move values out of the params; the local null stands in
        // when the member is missing.
        json &p = params == message.end() ? none : *params;
        const auto version = message.find("jsonrpc");
        // A version that is not a string compares unequal to "2.0" as well, and so needs no test
        // of its own. Params may be null, an object or an array; a bare string or number is turned
        // down.
        if (!method->is_string() || version == message.end() || *version != "2.0" ||
            !(p.is_null() || p.is_object() || p.is_array()))
            return SendError(id ? *id : json(), kInvalidRequest,
                             "not a JSON-RPC 2.0 request or notification");
        if (id) Request(*id, method->get_ref<const std::string &>(), InParams(p));
        else Notification(method->get_ref<const std::string &>(), InParams(p));
    } catch (const std::bad_alloc &) {
        // Request and Notification handle the failures of their methods themselves; what arrives
        // here was thrown around them, for instance while a response was built or sent.
        Unexpected(id, "out of memory");
    } catch (const std::exception &e) {
        Unexpected(id, e.what());
    }
}

// Called from within catch handlers, where a second failure (memory still short, say) would leave
// Handle. It is swallowed here instead.
void Server::Unexpected(const json *id, const std::string &why) noexcept {
    try {
        if (id) SendError(*id, kInternalError, why);
        else Log(why);
    } catch (...) {
        // Not even the error could be sent: the message is dropped.
    }
}

// Type 1 is the protocol's Error level.
void Server::Log(const std::string &message) {
    Notify("window/logMessage", JsonText(json{{"type", 1}, {"message", message}}));
}

const std::map<std::string, Server::Method> &Server::Methods() {
    using S = Server;
    // Each entry gives the request handler, the notification handler, whether the method is let
    // through outside a session, and whether it runs long; a null handler means the method does
    // not exist in that form. The map is built at the first call and shared from then on.
    static const std::map<std::string, Method> methods = {
        {"initialize", {&S::Initialize, nullptr, true}},
        {"initialized", {nullptr, &S::Noted}},
        {"shutdown", {&S::Shutdown, nullptr}},
        {"exit", {nullptr, &S::Exit, true}},
        {"$/cancelRequest", {&S::AnswerCancel, &S::Noted}},
        {"textDocument/didOpen", {nullptr, &S::DidOpen}},
        {"textDocument/didChange", {nullptr, &S::DidChange}},
        {"textDocument/didClose", {nullptr, &S::DidClose}},
        {"workspace/didChangeConfiguration", {nullptr, &S::DidChangeConfiguration}},
        {"textDocument/semanticTokens/full", {&S::SemanticTokensFull, nullptr, false, true}},
        {"textDocument/semanticTokens/full/delta", {&S::SemanticTokensDelta, nullptr, false, true}},
        {"textDocument/semanticTokens/range", {&S::SemanticTokensRange, nullptr, false, true}},
        {"textDocument/diagnostic", {&S::Diagnostic}},
        {"textDocument/foldingRange", {&S::FoldingRange}},
        {"textDocument/documentSymbol", {&S::DocumentSymbol}},
        {"textDocument/completion", {&S::Completion}},
        {"textDocument/hover", {&S::Hover}},
        {"textDocument/definition", {&S::Definition}},
        {"textDocument/references", {&S::References}},
        {"textDocument/documentHighlight", {&S::DocumentHighlight}},
        {"textDocument/prepareRename", {&S::PrepareRename}},
        {"textDocument/rename", {&S::Rename}},
    };
    return methods;
}

// A method with both handlers, as $/cancelRequest has, is listed here and among the notifications
// too.
std::vector<std::string> Server::RequestMethods() {
    std::vector<std::string> names;
    for (const auto &[name, method] : Methods())
        if (method.request) names.push_back(name);
    return names;
}

std::vector<std::string> Server::NotificationMethods() {
    std::vector<std::string> names;
    for (const auto &[name, method] : Methods())
        if (method.notification) names.push_back(name);
    return names;
}

// The order of the tests decides which error is sent: cancelled, then not initialized, then shut
// down, then unknown method. So an unknown name sent before initialize is answered with "not
// initialized". Each way out sends one response, save when the client is gone.
void Server::Request(const json &id, const std::string &name, Params params) {
    // A cancellation is kept only while its request is pending: it goes
    // when the request is answered, however that happens.
    struct Forget {
        std::set<std::string> &cancelled;
        // A copy of its own, which handling_ points to while the method runs.
        const std::string key;
        ~Forget() { cancelled.erase(key); }
    } forget{cancelled_, Dump(id)};
    // Looks in the set anew at each call, because a cancellation can be added while the method
    // runs.
    const auto cancelled = [&] { return cancelled_.count(forget.key) > 0; };
    if (cancelled()) return SendError(id, kRequestCancelled, "cancelled");
    // The id its checkpoints look for among the cancellations.
    handling_ = &forget.key;
    // Declared after forget and therefore destroyed before it: handling_ is null again by the time
    // the key it pointed to goes away.
    struct Handled {
        const std::string *&handling;
        ~Handled() { handling = nullptr; }
    } handled{handling_};
    const auto &methods = Methods();
    const auto it = methods.find(name);
    // A name known only as a notification, such as textDocument/didOpen, counts as unknown when it
    // comes with an id.
    const Method *method = it == methods.end() || !it->second.request ? nullptr : &it->second;
    if (!initialized_ && !(method && method->outside_session))
        return SendError(id, kServerNotInitialized, "not initialized");
    // Applies to initialize too: a server once shut down cannot be started again.
    if (shut_down_) return SendError(id, kInvalidRequest, "the server is shut down");
    if (!method) return SendError(id, kMethodNotFound, "no such method: " + name);
    // Declared outside the try block, as the response is sent after it. A failure in sending is
    // thus left to Handle.
    JsonText result;
    try {
        // The handler only returns or throws; turning either into a response is done here, so that
        // no handler sends its own.
        result = (this->*method->request)(params);
    } catch (const ClientGone &) {
        // Nobody reads the answer: the server ends without it.
        exited_ = true;
        return;
    } catch (const Failure &e) {
        return SendError(id, e.code, e.what());
    } catch (const json::exception &) {
        // json::exception and std::bad_alloc both derive from std::exception, so their handlers
        // must stay above the general one or they would never be reached.
        return SendError(id, kInvalidParams, "params: a member is missing or of the wrong kind");
    } catch (const std::bad_alloc &) {
        return SendError(id, kInternalError, "out of memory");
    } catch (const std::exception &e) {
        return SendError(id, kInternalError, e.what());
    }
    // A long request looks once more: a cancel may have come as it ended.
    if (method->long_running) {
        // The returned value is not used: unlike in CheckIn, an input that has ended does not hold
        // back an answer already worked out. What counts is a cancellation noted during the call.
        if (check_input_) check_input_();
        if (cancelled()) return SendError(id, kRequestCancelled, "cancelled");
    }
    // The result goes into the response as its text stands: pieces of
    // packed tokens are turned into numbers only as it is written.
    Respond(id, std::move(result));
}

// Stops a long piece of work by throwing, and Request catches both kinds: ClientGone ends the
// server without an answer, the Failure becomes the error response.
void Server::CheckIn() {
    // The input is looked at before the cancellations, so that a cancel found by this look already
    // counts in the next test.
    if (check_input_ && !check_input_()) throw ClientGone();
    // Null while no request is being handled; there is then nothing to cancel.
    if (handling_ && cancelled_.count(*handling_) > 0)
        throw Failure(kRequestCancelled, "cancelled");
}

// A notification has no response, so one that is unknown or comes at the wrong time is dropped
// without a word, and a failure goes to the client's log.
void Server::Notification(const std::string &name, Params params) {
    const auto &methods = Methods();
    const auto it = methods.find(name);
    if (it == methods.end() || !it->second.notification) return;
    const Method &method = it->second;
    // Of the notifications only exit is marked for use outside a session, so it alone gets past
    // here before initialize or after shutdown.
    if ((!initialized_ || shut_down_) && !method.outside_session) return;
    try {
        (this->*method.notification)(params);
    } catch (const json::exception &) {
        // Caught here rather than in Handle because the name of the method is still at hand to put
        // before the reason.
        Log(name + ": params: a member is missing or of the wrong kind");
    } catch (const std::bad_alloc &) {
        Log(name + ": out of memory");
    } catch (const std::exception &e) {
        Log(name + ": " + e.what());
    }
}

JsonText Server::Shutdown(Params) {
    // Only the flag changes: from now on requests are refused, and exit is the one notification
    // still acted on.
    shut_down_ = true;
    return JsonText(nullptr);
}

// Nothing is cancelled here or in Noted: NoteCancel is what records a cancellation, and this
// merely gives the request form its answer.
JsonText Server::AnswerCancel(Params) { return JsonText(nullptr); }

// Gives a notification that needs no action a handler, so that it is listed among the methods
// known.
void Server::Noted(Params) {}

// The same flag is raised when a checkpoint finds the client gone.
void Server::Exit(Params) { exited_ = true; }

// Reads the request into locals first and copies them into the members after the last test that
// can refuse it; initialized_ is set after the members it vouches for.
JsonText Server::Initialize(Params params) {
    if (initialized_) throw Failure(kInvalidRequest, "initialize came twice");
    // The capabilities are read leniently: a member missing on the way, or
    // of another kind, is null.
    const Param capabilities = params["capabilities"];
    if (!capabilities.Absent()) capabilities.Object();
    // Nothing changes until the whole request is read: a failed initialize
    // leaves the server as it was for the next one.
    PositionEncoding encoding = PositionEncoding::kUtf16;
    // UTF-8 is taken wherever it stands in the list: a client offering utf-16 and then utf-8 still
    // gets UTF-8. With no list, or none naming it, the protocol's default of UTF-16 stays.
    const json &encodings = capabilities.Lenient({"general", "positionEncodings"});
    if (encodings.is_array())
        for (const json &e : encodings)
            if (e == "utf-8") encoding = PositionEncoding::kUtf8;
    // ApplySettings works on this copy, so options that are refused halfway do not touch the
    // settings in force.
    DocumentSettings settings = settings_;
    std::string error;
    const Param options = params["initializationOptions"];
    if (!options.Absent() && !ApplySettings(options.Value(), defaults_, settings, error))
        throw Failure(kInvalidParams, error);
    // A client that counts in bytes and negotiates nothing (Vim's ALE) asks
    // for UTF-8 in its options; the option decides over the negotiation.
    if (!options.Absent() && options.Value().is_object()) {
        const Param asked = options["positionEncoding"];
        if (!asked.Absent()) {
            const json &value = asked.Value();
            // Both values are tested because the option can also undo the negotiation: a client
            // that offered utf-8 and sets "utf-16" here gets UTF-16.
            if (value == "utf-8") encoding = PositionEncoding::kUtf8;
            else if (value == "utf-16") encoding = PositionEncoding::kUtf16;
            else throw Failure(kInvalidParams, asked.Path() + ": expected \"utf-8\" or \"utf-16\"");
        }
    }
    encoding_ = encoding;
    settings_ = std::move(settings);
    // Compared with true rather than converted: a null, from a member that is missing, or a value
    // of another kind then simply means no.
    multiline_tokens_ =
        capabilities.Lenient({"textDocument", "semanticTokens", "multilineTokenSupport"}) == true;
    refresh_tokens_ =
        capabilities.Lenient({"workspace", "semanticTokens", "refreshSupport"}) == true;
    // Only `full: {delta: true}` says the client sends deltas; without
    // them the tokens sent are not kept.
    token_deltas_ = capabilities.Lenient(
                        {"textDocument", "semanticTokens", "requests", "full", "delta"}) == true;
    hover_format_ = HoverFormat(capabilities.Lenient({"textDocument", "hover", "contentFormat"}));
    // Without a valueSet the client knows the completion kinds 1 to 18 only.
    const json &kinds =
        capabilities.Lenient({"textDocument", "completion", "completionItemKind", "valueSet"});
    // A missing valueSet is null, not an array, and so leaves the flag off.
    constant_kind_ = kinds.is_array() &&
                     std::find(kinds.begin(), kinds.end(), json(kItemConstant)) != kinds.end();
    // LSP 3.17: prepareProvider only to a client that says it sends
    // prepareRename.
    const bool prepare_rename =
        capabilities.Lenient({"textDocument", "rename", "prepareSupport"}) == true;
    // A client that pulls diagnostics is not pushed them too (it would show
    // each problem twice).
    pull_diagnostics_ = capabilities.Lenient({"textDocument", "diagnostic"}).is_object();
    refresh_diagnostics_ =
        capabilities.Lenient({"workspace", "diagnostics", "refreshSupport"}) == true;
    initialized_ = true;
    // What is announced has to match the handlers: change 2 is incremental sync, which DidChange
    // carries out by ranges. Delta is offered to all clients, since SemanticTokensDelta falls back
    // to the full tokens when none were kept.
    return JsonText(
        json{{"capabilities",
              {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
               {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
               {"semanticTokensProvider",
                {{"legend", SemanticLegend()}, {"range", true}, {"full", {{"delta", true}}}}},
               {"diagnosticProvider",
                {{"interFileDependencies", false}, {"workspaceDiagnostics", false}}},
               {"foldingRangeProvider", true},
               {"documentSymbolProvider", true},
               {"completionProvider", {{"resolveProvider", false}}},
               {"hoverProvider", true},
               {"definitionProvider", true},
               {"referencesProvider", true},
               {"documentHighlightProvider", true},
               {"renameProvider", prepare_rename ? json{{"prepareProvider", true}} : json(true)}}},
             {"serverInfo", {{"name", "formulalex-lsp"}, {"version", FORMULALEX_VERSION}}}});
}

// The document is looked up by the uri exactly as the client spelled it. DidOpen and DidClose
// erase entries, so the reference is for use within one handler and must not be stored.
Server::Open &Server::Find(Params params) {
    const std::string &uri = params["textDocument"]["uri"].String();
    const auto it = documents_.find(uri);
    if (it == documents_.end()) throw Failure(kInvalidParams, "unknown document: " + uri);
    return it->second;
}

// Sends the whole list each time, along with the version of the text it was made from, so that the
// client can tell a list for an older text.
void Server::Publish(const std::string &uri, const Open &open) {
    if (pull_diagnostics_) return;
    JsonText params;
    Notify("textDocument/publishDiagnostics",
           std::move(params.Object()
                         .Member("uri", uri)
                         .Member("version", open.document.version)
                         .Member("diagnostics",
                                 Diagnostics(open.document, encoding_, settings_.max_diagnostics))
                         .End()));
}

void Server::DidOpen(Params params) {
    const Param item = params["textDocument"];
    const std::string uri = item["uri"].String();
    const int version = static_cast<int>(item["version"].Integer(0, kLeastInteger, kMostInteger));
    // The text is moved out of the message, which is not needed after this:
    // a large document is then not held twice while it is scanned.
    std::string text = item["text"].TakeString();
    // Emplace does nothing when the key is there, so without this a second didOpen would leave the
    // old text in place. The tokens kept for the old text and their result id go with it.
    documents_.erase(uri);
    // The new entry starts with no tokens kept, so a delta request is answered in full until a
    // result has been kept.
    Open &open =
        documents_.emplace(uri, Open{Document(std::move(text), settings_), "", {}}).first->second;
    open.document.version = version;
    Publish(uri, open);
}

// The changes are applied one after another, each range counting in the text the one before left.
// With "ab", inserting "x" at character 0 and then "y" at character 1 gives "xab" and then "xyab".
void Server::DidChange(Params params) {
    Open &open = Find(params);
    Document &document = open.document;
    const Param version_of = params["textDocument"]["version"];
    // Read before the first edit, so that a version of the wrong kind is refused while the text is
    // still untouched.
    const int version =
        static_cast<int>(version_of.Integer(document.version, kLeastInteger, kMostInteger));
    const Param changes = params["contentChanges"];
    const std::size_t count = changes.Array().size();
    for (std::size_t i = 0; i < count; ++i) {
        const Param change = changes.At(i);
        const std::string &text = change["text"].String();
        const Param range = change["range"];
        // A change without a range carries the whole new text.
        if (range.Absent()) {
            document.Replace(0, document.Text().size(), text);
            continue;
        }
        // Made anew for each change, since Replace shifts the lines and offsets it works from; it
        // must not be moved out of the loop.
        const Positions positions(document, encoding_);
        const std::size_t from = positions.TextOffsetOf(range["start"]);
        const std::size_t to = positions.TextOffsetOf(range["end"]);
        // A range that ends before it starts is taken as empty: with from 5 and to 3, the text is
        // inserted at 5 and nothing is deleted.
        document.Replace(from, std::max(from, to), text);
    }
    document.version = version;
    // Once, after the last change, so that no diagnostics are worked out for the texts in between.
    Publish(params["textDocument"]["uri"].String(), open);
}

void Server::DidClose(Params params) {
    const std::string &uri = params["textDocument"]["uri"].String();
    // A document that was not open has nothing to clear, and a client that pulls was never sent a
    // list.
    if (documents_.erase(uri) == 0 || pull_diagnostics_) return;
    JsonText cleared;
    // The empty list makes the client take down the problems it was last sent for this document;
    // they would otherwise stay on show.
    Notify("textDocument/publishDiagnostics",
           std::move(cleared.Object().Member("uri", uri).Key("diagnostics").Array().End().End()));
}

// Unlike Log, this puts the message before the user.
void Server::ShowMessage(int type, const std::string &message) {
    Notify("window/showMessage", JsonText(json{{"type", type}, {"message", message}}));
}

void Server::DidChangeConfiguration(Params params) {
    const Param settings = params["settings"];
    std::string error;
    // Without settings in the params the ones in force are kept, and the documents are still reset
    // and published again below.
    if (!settings.Absent() && !ApplySettings(settings.Value(), defaults_, settings_, error)) {
        // Shown to the user once, however often the client sends it again.
        if (error != shown_error_)
            ShowMessage(1, "formulalex-lsp: " + error + "; the settings are left as they were");
        shown_error_ = error;
        // Thrown for Notification to log, which happens each time, repeated or not. It also skips
        // the reset of the documents.
        throw std::invalid_argument(error);
    }
    // After settings that were accepted, the same mistake made again is news and is shown again.
    shown_error_.clear();
    for (auto &[uri, open] : documents_) {
        // Documents are built with the settings, so those already open have to be redone. The
        // tokens kept for deltas stay: they are what the client still holds, and the next delta is
        // measured against them.
        open.document.Reset(settings_);
        Publish(uri, open);
    }
    if (refresh_tokens_) Ask("workspace/semanticTokens/refresh");
    // A client that pulls asks again for the diagnostics of the new settings.
    if (pull_diagnostics_ && refresh_diagnostics_) Ask("workspace/diagnostic/refresh");
}

// Makes the data the base of the next delta. The id comes from one counter for all documents, so
// an earlier result's id does not match a later one. Should the request be cancelled after this,
// the client never learns the new id, names an older one next time and gets the tokens in full.
const std::string &Server::Keep(Open &open, std::shared_ptr<const std::string> data) {
    open.data = token_deltas_ ? std::move(data) : nullptr;
    open.result_id = std::to_string(next_result_++);
    return open.result_id;
}

JsonText Server::SemanticTokensFull(Params params) {
    Open &open = Find(params);
    // Shared, because the response and the open document both hold on to the data, and the
    // response turns it into numbers only as it is written. A checkpoint that throws here leaves
    // the result kept before as it was.
    const auto data = std::make_shared<const std::string>(
        SemanticData(open.document, encoding_, multiline_tokens_, 0, open.document.Text().size(),
                     Checkpoints()));
    JsonText result;
    return std::move(result.Object()
                         .Member("resultId", Keep(open, data))
                         .Key("data")
                         .Array()
                         .Numbers(data, 0, data->size())
                         .End()
                         .End());
}

// Computes all the tokens again and compares them with those kept; what is saved is the sending,
// not the scanning for tokens.
JsonText Server::SemanticTokensDelta(Params params) {
    Open &open = Find(params);
    // Without the tokens of the result named (another result's id, or none
    // kept for a client that said it sends no deltas): the tokens in full.
    if (!open.data || params["previousResultId"].String(std::string()) != open.result_id)
        return SemanticTokensFull(params);
    const auto data = std::make_shared<const std::string>(
        SemanticData(open.document, encoding_, multiline_tokens_, 0, open.document.Text().size(),
                     Checkpoints()));
    // Has to come before Keep, which replaces the data compared against here. With 0 0 3 1 0 kept
    // and 0 0 4 1 0 new, the edit is start 2, delete 1, and the single number 4 to insert.
    const SemanticEdit edit = EditBetween(*open.data, *data);
    JsonText result;
    result.Object().Member("resultId", Keep(open, data)).Key("edits").Array();
    // Both tests are needed: a pure insertion deletes nothing, and a pure deletion has no bytes to
    // insert. When the tokens are unchanged the array of edits stays empty. Note that start and
    // delete_count count numbers, while from and to are byte offsets into the packed data.
    if (edit.delete_count > 0 || edit.to > edit.from)
        result.Object()
            .Member("start", edit.start)
            .Member("deleteCount", edit.delete_count)
            .Key("data")
            .Array()
            .Numbers(data, edit.from, edit.to)
            .End()
            .End();
    return std::move(result.End().End());
}

// Does not call Keep and sends no result id: part of a document cannot serve as the base of a
// delta, and the full result kept earlier remains valid.
JsonText Server::SemanticTokensRange(Params params) {
    const Open &open = Find(params);
    const Positions positions(open.document, encoding_);
    const Param range = params["range"];
    auto data = std::make_shared<const std::string>(SemanticData(
        open.document, encoding_, multiline_tokens_, positions.TextOffsetOf(range["start"]),
        positions.TextOffsetOf(range["end"]), Checkpoints()));
    JsonText result;
    return std::move(
        result.Object().Key("data").Array().Numbers(data, 0, data->size()).End().End());
}

// The pulled counterpart of Publish, made by the same function with the same limit; the answer is
// a full report each time, never "unchanged".
JsonText Server::Diagnostic(Params params) {
    JsonText result;
    return std::move(result.Object()
                         .Member("kind", "full")
                         .Member("items", Diagnostics(Find(params).document, encoding_,
                                                      settings_.max_diagnostics))
                         .End());
}

JsonText Server::FoldingRange(Params params) {
    return JsonText(FoldingRanges(Find(params).document, encoding_));
}

JsonText Server::DocumentSymbol(Params params) {
    return JsonText(DocumentSymbols(Find(params).document, encoding_));
}

// Turns the position in the params, counted in the encoding agreed at initialize, into an offset
// in the text. It depends on the current text, so it is worked out for each request.
std::size_t Server::CursorOf(const Document &document, Params params) const {
    return Positions(document, encoding_).TextOffsetOf(params["position"]);
}

JsonText Server::Completion(Params params) {
    const Document &document = Find(params).document;
    CompletionOptions options;
    options.constant_kind = constant_kind_;
    return JsonText(Completions(document, encoding_, CursorOf(document, params), options));
}

JsonText Server::Hover(Params params) {
    const Document &document = Find(params).document;
    return JsonText(HoverAt(document, encoding_, CursorOf(document, params), hover_format_));
}

JsonText Server::Definition(Params params) {
    const Document &document = Find(params).document;
    return JsonText(DefinitionAt(document, encoding_, params["textDocument"]["uri"].String(),
                                 CursorOf(document, params)));
}

JsonText Server::References(Params params) {
    const Document &document = Find(params).document;
    const bool declaration = params["context"]["includeDeclaration"].Boolean(false);
    return JsonText(ReferencesAt(document, encoding_, params["textDocument"]["uri"].String(),
                                 CursorOf(document, params), declaration));
}

JsonText Server::DocumentHighlight(Params params) {
    const Document &document = Find(params).document;
    return JsonText(HighlightsAt(document, encoding_, CursorOf(document, params)));
}

JsonText Server::PrepareRename(Params params) {
    const Document &document = Find(params).document;
    std::string refusal;
    // The qualifier is needed: inside this class the plain name would find the member function,
    // not the free one. The same goes for Rename below.
    json result = lsp::PrepareRename(document, encoding_, CursorOf(document, params), refusal);
    // The refusal, not the result, says whether it worked: any text in it becomes the message of
    // the error response, and the result is dropped.
    if (!refusal.empty()) throw Failure(kRequestFailed, refusal);
    return JsonText(result);
}

JsonText Server::Rename(Params params) {
    const Document &document = Find(params).document;
    const std::string &new_name = params["newName"].String();
    std::string refusal;
    json result = lsp::Rename(document, encoding_, params["textDocument"]["uri"].String(),
                              CursorOf(document, params), new_name, refusal);
    // As in PrepareRename, a refusal reaches the client as an error with its reason, so that no
    // edits are sent along with it.
    if (!refusal.empty()) throw Failure(kRequestFailed, refusal);
    return JsonText(result);
}

}  // namespace formulalex::lsp
