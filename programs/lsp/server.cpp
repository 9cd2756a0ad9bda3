// SPDX-License-Identifier: MIT
// Dispatching the messages of the Language Server Protocol.
#include "lsp/server.h"

#include <algorithm>
#include <initializer_list>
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

bool ValidId(const json &id) { return id.is_number_integer() || id.is_string(); }

// Thrown at a checkpoint when the input has ended with no exit read.
struct ClientGone {};

// A client's capability, read leniently: a member missing on the way, or of
// another kind, is null.
const json &Capability(const json &capabilities, std::initializer_list<const char *> path) {
    static const json kNone;
    const json *at = &capabilities;
    for (const char *name : path) {
        if (!at->is_object()) return kNone;
        const auto it = at->find(name);
        if (it == at->end()) return kNone;
        at = &*it;
    }
    return *at;
}

}  // namespace

Server::Server(Send send, DocumentSettings defaults)
    : send_(std::move(send)), defaults_(defaults), settings_(std::move(defaults)) {}

void Server::SendError(const json &id, int code, const std::string &message) {
    SendJson({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::Reject(int code, const std::string &why) noexcept {
    try {
        SendError(nullptr, code, why);
    } catch (...) {
        // Not even the error could be sent: the message is dropped.
    }
}

void Server::NoteCancel(const json &id) {
    if (ValidId(id)) cancelled_.insert(Dump(id));
}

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
            id = &*has_id;
        }
        const auto method = message.find("method");
        if (method == message.end()) {
            if (id && (message.contains("result") || message.contains("error")))
                return;  // a response
            return SendError(id ? *id : json(), kInvalidRequest, "no method");
        }
        // Params that are null are no params: some clients send null for
        // requests that take none.
        json none;
        const auto params = message.find("params");
        json &p = params == message.end() ? none : *params;
        const auto version = message.find("jsonrpc");
        if (!method->is_string() || version == message.end() || *version != "2.0" ||
            !(p.is_null() || p.is_object() || p.is_array()))
            return SendError(id ? *id : json(), kInvalidRequest,
                             "not a JSON-RPC 2.0 request or notification");
        if (id) Request(*id, method->get_ref<const std::string &>(), p);
        else Notification(method->get_ref<const std::string &>(), p);
    } catch (const std::bad_alloc &) {
        Unexpected(id, "out of memory");
    } catch (const std::exception &e) {
        Unexpected(id, e.what());
    }
}

void Server::Unexpected(const json *id, const std::string &why) noexcept {
    try {
        if (id) SendError(*id, kInternalError, why);
        else Log(why);
    } catch (...) {
        // Not even the error could be sent: the message is dropped.
    }
}

void Server::Log(const std::string &message) {
    SendJson({{"jsonrpc", "2.0"},
              {"method", "window/logMessage"},
              {"params", {{"type", 1}, {"message", message}}}});
}

const std::map<std::string, Server::Handler> &Server::Handlers() {
    static const std::map<std::string, Handler> handlers = {
        {"initialize", &Server::Initialize},
        {"textDocument/semanticTokens/full", &Server::SemanticTokensFull},
        {"textDocument/semanticTokens/full/delta", &Server::SemanticTokensDelta},
        {"textDocument/semanticTokens/range", &Server::SemanticTokensRange},
        {"textDocument/diagnostic", &Server::Diagnostic},
        {"textDocument/foldingRange", &Server::FoldingRange},
        {"textDocument/documentSymbol", &Server::DocumentSymbol},
        {"textDocument/completion", &Server::Completion},
        {"textDocument/hover", &Server::Hover},
        {"textDocument/definition", &Server::Definition},
        {"textDocument/references", &Server::References},
        {"textDocument/documentHighlight", &Server::DocumentHighlight},
        {"textDocument/prepareRename", &Server::PrepareRename},
        {"textDocument/rename", &Server::Rename},
    };
    return handlers;
}

std::vector<std::string> Server::RequestMethods() {
    std::vector<std::string> methods = {"shutdown", "$/cancelRequest"};
    for (const auto &entry : Handlers()) methods.push_back(entry.first);
    return methods;
}

std::vector<std::string> Server::NotificationMethods() {
    return {"initialized",
            "exit",
            "$/cancelRequest",
            "textDocument/didOpen",
            "textDocument/didChange",
            "textDocument/didClose",
            "workspace/didChangeConfiguration"};
}

void Server::Request(const json &id, const std::string &method, Params params) {
    // A cancellation is kept only while its request is pending: it goes
    // when the request is answered, however that happens.
    struct Forget {
        std::set<std::string> &cancelled;
        const std::string key;
        ~Forget() { cancelled.erase(key); }
    } forget{cancelled_, Dump(id)};
    const auto cancelled = [&] { return cancelled_.count(forget.key) > 0; };
    if (cancelled()) return SendError(id, kRequestCancelled, "cancelled");
    // The id its checkpoints look for among the cancellations.
    handling_ = &forget.key;
    struct Handled {
        const std::string *&handling;
        ~Handled() { handling = nullptr; }
    } handled{handling_};
    if (!initialized_ && method != "initialize")
        return SendError(id, kServerNotInitialized, "not initialized");
    if (shut_down_) return SendError(id, kInvalidRequest, "the server is shut down");
    const auto &handlers = Handlers();
    JsonText result;
    try {
        if (method == "shutdown") {
            shut_down_ = true;
            result = JsonText(nullptr);
        } else if (method == "$/cancelRequest") {
            // A notification sent as a request: the cancellation was noted
            // as it was read, and the request is answered.
            result = JsonText(nullptr);
        } else {
            const auto it = handlers.find(method);
            if (it == handlers.end())
                return SendError(id, kMethodNotFound, "no such method: " + method);
            result = (this->*it->second)(params);
        }
    } catch (const ClientGone &) {
        // Nobody reads the answer: the server ends without it.
        exited_ = true;
        return;
    } catch (const Failure &e) {
        return SendError(id, e.code, e.what());
    } catch (const json::exception &) {
        return SendError(id, kInvalidParams, "params: a member is missing or of the wrong kind");
    } catch (const std::bad_alloc &) {
        return SendError(id, kInternalError, "out of memory");
    } catch (const std::exception &e) {
        return SendError(id, kInternalError, e.what());
    }
    if (check_input_) check_input_();
    if (cancelled()) return SendError(id, kRequestCancelled, "cancelled");
    // The result goes into the response as its text stands: pieces of
    // packed tokens are turned into numbers only as it is written.
    JsonText response;
    response.AddText("{\"jsonrpc\":\"2.0\",\"id\":" + Dump(id) + ",\"result\":")
        .Add(std::move(result))
        .AddText("}");
    send_(response);
}

void Server::CheckIn() {
    if (check_input_ && !check_input_()) throw ClientGone();
    if (handling_ && cancelled_.count(*handling_) > 0)
        throw Failure(kRequestCancelled, "cancelled");
}

void Server::Notification(const std::string &method, json &params) {
    if (method == "exit") {
        exited_ = true;
        return;
    }
    // $/cancelRequest is taken as it is read (Connection), while its request
    // is still pending; handled in turn, its request is answered already.
    if (!initialized_ || shut_down_) return;
    try {
        if (method == "textDocument/didOpen") DidOpen(params);
        else if (method == "textDocument/didChange") DidChange(params);
        else if (method == "textDocument/didClose") DidClose(params);
        else if (method == "workspace/didChangeConfiguration")
            Configure(InParams(params)["settings"]);
    } catch (const json::exception &) {
        Log(method + ": params: a member is missing or of the wrong kind");
    } catch (const std::bad_alloc &) {
        Log(method + ": out of memory");
    } catch (const std::exception &e) {
        Log(method + ": " + e.what());
    }
}

JsonText Server::Initialize(Params params) {
    if (initialized_) throw Failure(kInvalidRequest, "initialize came twice");
    const Param p = InParams(params);
    const Param offered = p["capabilities"];
    static const json kNone = json::object();
    const json &capabilities = offered.Absent() ? kNone : offered.Object();
    // Nothing changes until the whole request is read: a failed initialize
    // leaves the server as it was for the next one.
    PositionEncoding encoding = PositionEncoding::kUtf16;
    const json &encodings = Capability(capabilities, {"general", "positionEncodings"});
    if (encodings.is_array())
        for (const json &e : encodings)
            if (e == "utf-8") encoding = PositionEncoding::kUtf8;
    DocumentSettings settings = settings_;
    std::string error;
    const Param options = p["initializationOptions"];
    if (!options.Absent() && !ApplySettings(options.Value(), defaults_, settings, error))
        throw Failure(kInvalidParams, error);
    // A client that counts in bytes and negotiates nothing (Vim's ALE) asks
    // for UTF-8 in its options; the option decides over the negotiation.
    if (!options.Absent() && options.Value().is_object()) {
        const Param asked = options["positionEncoding"];
        if (!asked.Absent()) {
            const json &value = asked.Value();
            if (value == "utf-8") encoding = PositionEncoding::kUtf8;
            else if (value == "utf-16") encoding = PositionEncoding::kUtf16;
            else throw Failure(kInvalidParams, asked.Path() + ": expected \"utf-8\" or \"utf-16\"");
        }
    }
    encoding_ = encoding;
    settings_ = std::move(settings);
    multiline_tokens_ = Capability(capabilities, {"textDocument", "semanticTokens",
                                                  "multilineTokenSupport"}) == true;
    refresh_tokens_ =
        Capability(capabilities, {"workspace", "semanticTokens", "refreshSupport"}) == true;
    // Only `full: {delta: true}` says the client sends deltas; without
    // them the tokens sent are not kept.
    token_deltas_ = Capability(capabilities, {"textDocument", "semanticTokens", "requests", "full",
                                              "delta"}) == true;
    hover_format_ =
        HoverFormat(Capability(capabilities, {"textDocument", "hover", "contentFormat"}));
    // Without a valueSet the client knows the completion kinds 1 to 18 only.
    const json &kinds =
        Capability(capabilities, {"textDocument", "completion", "completionItemKind", "valueSet"});
    constant_kind_ = kinds.is_array() &&
                     std::find(kinds.begin(), kinds.end(), json(kItemConstant)) != kinds.end();
    // LSP 3.17: prepareProvider only to a client that says it sends
    // prepareRename.
    const bool prepare_rename =
        Capability(capabilities, {"textDocument", "rename", "prepareSupport"}) == true;
    // A client that pulls diagnostics is not pushed them too (it would show
    // each problem twice).
    pull_diagnostics_ = Capability(capabilities, {"textDocument", "diagnostic"}).is_object();
    refresh_diagnostics_ =
        Capability(capabilities, {"workspace", "diagnostics", "refreshSupport"}) == true;
    initialized_ = true;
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

Server::Open &Server::Find(Params params) {
    const std::string uri = InParams(params)["textDocument"]["uri"].String();
    const auto it = documents_.find(uri);
    if (it == documents_.end()) throw Failure(kInvalidParams, "unknown document: " + uri);
    return it->second;
}

void Server::Publish(const std::string &uri, const Open &open) {
    if (pull_diagnostics_) return;
    JsonText message;
    message
        .AddText(
            "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/"
            "publishDiagnostics\",\"params\":{\"uri\":" +
            Dump(uri) + ",\"version\":" + std::to_string(open.document.version) +
            ",\"diagnostics\":")
        .Add(Diagnostics(open.document, encoding_, settings_.max_diagnostics))
        .AddText("}}");
    send_(message);
}

void Server::DidOpen(json &params) {
    const Param item = InParams(params)["textDocument"];
    const std::string uri = item["uri"].String();
    const int version = static_cast<int>(item["version"].Integer(0, kLeastInteger, kMostInteger));
    item["text"].String();  // fails unless it is one
    // The text is moved out of the message, which is not needed after this:
    // a large document is then not held twice while it is scanned.
    std::string text = std::move(params["textDocument"]["text"].get_ref<std::string &>());
    documents_.erase(uri);
    Open &open =
        documents_.emplace(uri, Open{Document(std::move(text), settings_), "", {}}).first->second;
    open.document.version = version;
    Publish(uri, open);
}

void Server::DidChange(Params params) {
    Open &open = Find(params);
    Document &document = open.document;
    const Param p = InParams(params);
    const Param version_of = p["textDocument"]["version"];
    const int version =
        static_cast<int>(version_of.Integer(document.version, kLeastInteger, kMostInteger));
    const std::size_t count = p["contentChanges"].Array().size();
    for (std::size_t i = 0; i < count; ++i) {
        const Param change = p["contentChanges"].At(i);
        const std::string text = change["text"].String();
        const Param range = change["range"];
        if (range.Absent()) {
            document.Replace(0, document.Text().size(), text);
            continue;
        }
        const Positions positions(document, encoding_);
        const std::size_t from = positions.TextOffsetOf(range["start"]);
        const std::size_t to = positions.TextOffsetOf(range["end"]);
        document.Replace(from, std::max(from, to), text);
    }
    document.version = version;
    Publish(p["textDocument"]["uri"].String(), open);
}

void Server::DidClose(Params params) {
    const std::string uri = InParams(params)["textDocument"]["uri"].String();
    if (documents_.erase(uri) == 0 || pull_diagnostics_) return;
    SendJson({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

void Server::ShowMessage(int type, const std::string &message) {
    SendJson({{"jsonrpc", "2.0"},
              {"method", "window/showMessage"},
              {"params", {{"type", type}, {"message", message}}}});
}

void Server::Configure(const Param &settings) {
    std::string error;
    if (!settings.Absent() && !ApplySettings(settings.Value(), defaults_, settings_, error)) {
        // Shown to the user once, however often the client sends it again.
        if (error != shown_error_)
            ShowMessage(1, "formulalex-lsp: " + error + "; the settings are left as they were");
        shown_error_ = error;
        throw std::invalid_argument(error);
    }
    shown_error_.clear();
    for (auto &[uri, open] : documents_) {
        open.document.Reset(settings_);
        Publish(uri, open);
    }
    if (refresh_tokens_)
        SendJson({{"jsonrpc", "2.0"},
                  {"id", "refresh"},
                  {"method", "workspace/semanticTokens/refresh"}});
    // A client that pulls asks again for the diagnostics of the new settings.
    if (pull_diagnostics_ && refresh_diagnostics_)
        SendJson({{"jsonrpc", "2.0"},
                  {"id", "refresh-diagnostics"},
                  {"method", "workspace/diagnostic/refresh"}});
}

const std::string &Server::Keep(Open &open, std::shared_ptr<const std::string> data) {
    open.data = token_deltas_ ? std::move(data) : nullptr;
    open.result_id = std::to_string(next_result_++);
    return open.result_id;
}

JsonText Server::SemanticTokensFull(Params params) {
    Open &open = Find(params);
    const auto data = std::make_shared<const std::string>(
        SemanticData(open.document, encoding_, multiline_tokens_, 0, open.document.Text().size(),
                     Checkpoints()));
    JsonText result;
    result.AddText("{\"resultId\":" + Dump(Keep(open, data)) + ",\"data\":[")
        .AddNumbers(data, 0, data->size())
        .AddText("]}");
    return result;
}

JsonText Server::SemanticTokensDelta(Params params) {
    Open &open = Find(params);
    // Without the tokens of the result named (another result's id, or none
    // kept for a client that said it sends no deltas): the tokens in full.
    if (!open.data || InParams(params)["previousResultId"].String(std::string()) != open.result_id)
        return SemanticTokensFull(params);
    const auto data = std::make_shared<const std::string>(
        SemanticData(open.document, encoding_, multiline_tokens_, 0, open.document.Text().size(),
                     Checkpoints()));
    const SemanticEdit edit = EditBetween(*open.data, *data);
    JsonText result;
    result.AddText("{\"resultId\":" + Dump(Keep(open, data)) + ",\"edits\":[");
    if (edit.delete_count > 0 || edit.to > edit.from)
        result
            .AddText("{\"start\":" + std::to_string(edit.start) +
                     ",\"deleteCount\":" + std::to_string(edit.delete_count) + ",\"data\":[")
            .AddNumbers(data, edit.from, edit.to)
            .AddText("]}");
    result.AddText("]}");
    return result;
}

JsonText Server::SemanticTokensRange(Params params) {
    const Open &open = Find(params);
    const Positions positions(open.document, encoding_);
    const Param range = InParams(params)["range"];
    auto data = std::make_shared<const std::string>(SemanticData(
        open.document, encoding_, multiline_tokens_, positions.TextOffsetOf(range["start"]),
        positions.TextOffsetOf(range["end"]), Checkpoints()));
    JsonText result;
    result.AddText("{\"data\":[").AddNumbers(data, 0, data->size()).AddText("]}");
    return result;
}

JsonText Server::Diagnostic(Params params) {
    JsonText result;
    result.AddText("{\"kind\":\"full\",\"items\":")
        .Add(Diagnostics(Find(params).document, encoding_, settings_.max_diagnostics))
        .AddText("}");
    return result;
}

JsonText Server::FoldingRange(Params params) {
    return JsonText(FoldingRanges(Find(params).document, encoding_));
}

JsonText Server::DocumentSymbol(Params params) {
    return JsonText(DocumentSymbols(Find(params).document, encoding_));
}

JsonText Server::Completion(Params params) {
    const Document &document = Find(params).document;
    const std::size_t at = Positions(document, encoding_).TextOffsetOf(params.at("position"));
    CompletionOptions options;
    options.constant_kind = constant_kind_;
    return JsonText(Completions(document, encoding_, at, options));
}

JsonText Server::Hover(Params params) {
    const Document &document = Find(params).document;
    return JsonText(HoverAt(document, encoding_,
                            Positions(document, encoding_).TextOffsetOf(params.at("position")),
                            hover_format_));
}

namespace {

// The text offset of the request's position in its document.
std::size_t CursorOf(const Document &document, PositionEncoding encoding, const json &params) {
    return Positions(document, encoding).TextOffsetOf(params.at("position"));
}

std::string UriOf(const json &params) {
    return params.at("textDocument").at("uri").get<std::string>();
}

}  // namespace

JsonText Server::Definition(Params params) {
    const Document &document = Find(params).document;
    return JsonText(
        DefinitionAt(document, encoding_, UriOf(params), CursorOf(document, encoding_, params)));
}

JsonText Server::References(Params params) {
    const Document &document = Find(params).document;
    const bool declaration =
        params.value("/context/includeDeclaration"_json_pointer, json(false)) == json(true);
    return JsonText(ReferencesAt(document, encoding_, UriOf(params),
                                 CursorOf(document, encoding_, params), declaration));
}

JsonText Server::DocumentHighlight(Params params) {
    const Document &document = Find(params).document;
    return JsonText(HighlightsAt(document, encoding_, CursorOf(document, encoding_, params)));
}

JsonText Server::PrepareRename(Params params) {
    const Document &document = Find(params).document;
    std::string refusal;
    json result =
        lsp::PrepareRename(document, encoding_, CursorOf(document, encoding_, params), refusal);
    if (!refusal.empty()) throw Failure(kRequestFailed, refusal);
    return JsonText(result);
}

JsonText Server::Rename(Params params) {
    const Document &document = Find(params).document;
    const std::string new_name = params.at("newName").get<std::string>();
    std::string refusal;
    json result = lsp::Rename(document, encoding_, UriOf(params),
                              CursorOf(document, encoding_, params), new_name, refusal);
    if (!refusal.empty()) throw Failure(kRequestFailed, refusal);
    return JsonText(result);
}

}  // namespace formulalex::lsp
