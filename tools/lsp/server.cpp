// SPDX-License-Identifier: MIT
// Dispatching the messages of the Language Server Protocol.
#include "server.h"

#include <stdexcept>

#include "completion.h"
#include "definition.h"
#include "diagnostics.h"
#include "folding.h"
#include "highlights.h"
#include "hover.h"
#include "references.h"
#include "rename.h"
#include "semantic_tokens.h"
#include "settings.h"
#include "symbols.h"

namespace lsp {

namespace {

// A failure that is answered with its own error code.
struct Failure : std::runtime_error {
    // Handlers throw this when neither invalid params nor an internal error is the right answer;
    // Request sends the code and the text on.
    Failure(int code, const std::string &what) : std::runtime_error(what), code(code) {}
    int code;
};

// Fractions such as 1.5 and null are refused along with objects and arrays.
bool ValidId(const json &id) { return id.is_number_integer() || id.is_string(); }

}  // namespace

Server::Server(Send send, DocumentSettings defaults) : send_(std::move(send)), settings_(std::move(defaults)) {}

void Server::SendError(const json &id, int code, const std::string &message) {
    SendJson({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// A null id tells the client that the error belongs to no request that could be identified.
void Server::Reject(int code, const std::string &why) { SendError(nullptr, code, why); }

void Server::NoteCancel(const json &id) {
    // Kept as JSON text, so the number 1 and the string "1" remain different requests.
    if (ValidId(id)) cancelled_.insert(id.dump());
}

void Server::Handle(json &&message) {
    // This also turns away a batch, which is an array.
    if (!message.is_object()) return Reject(kInvalidRequest, "a message is a JSON object");
    const bool has_id = message.contains("id");
    // Null without an id, which is then what an error about a malformed notification carries.
    const json id = has_id ? message["id"] : json();
    if (has_id && !ValidId(id)) return Reject(kInvalidRequest, "an id is a number or a string");
    if (!message.contains("method")) {
        // The answer to the refresh request that Configure sends ends here; nothing waits for it.
        if (has_id && (message.contains("result") || message.contains("error"))) return;  // a response
        return SendError(id, kInvalidRequest, "no method");
    }
    const json &method = message["method"];
    // Stands in for absent params, so a handler that needs a key fails on the missing key and the
    // client hears of invalid params.
    json no_params = json::object();
    // A reference into the message, not a copy, so that DidOpen can move the document's text out
    // of it.
    json &params = message.contains("params") ? message["params"] : no_params;
    if (!method.is_string() || message.value("jsonrpc", json()) != "2.0" ||
        !(params.is_object() || params.is_array()))
        return SendError(id, kInvalidRequest, "not a JSON-RPC 2.0 request or notification");
    // The id alone decides: a request is answered whether it succeeds or fails, while a
    // notification gets no response, even when its method is unknown.
    if (has_id) Request(id, method.get<std::string>(), params);
    else Notification(method.get<std::string>(), params);
}

void Server::Request(const json &id, const std::string &method, Params params) {
    // Erasing both tells whether the id was cancelled and forgets it, so one cancel stops one
    // request.
    const auto cancelled = [&] { return cancelled_.erase(id.dump()) > 0; };
    // A cancel can be noted before its request is handled; testing first saves the work.
    if (cancelled()) return SendError(id, kRequestCancelled, "cancelled");
    // A second initialize passes this test and is refused in Initialize itself.
    if (!initialized_ && method != "initialize") return SendError(id, kServerNotInitialized, "not initialized");
    // After shutdown no request is served, but Notification still takes exit.
    if (shut_down_) return SendError(id, kInvalidRequest, "the server is shut down");
    using Handler = JsonText (Server::*)(Params);
    // Built once and shared by later calls. A new request needs a row here, and usually a
    // capability in the reply of Initialize, or clients will not know to send it.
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
    JsonText result;
    try {
        if (method == "shutdown") {
            // Set before the response goes out; from now on requests are refused and document
            // notifications dropped.
            shut_down_ = true;
            result = JsonText(nullptr);
        } else {
            const auto it = handlers.find(method);
            if (it == handlers.end()) return SendError(id, kMethodNotFound, "no such method: " + method);
            // Handlers return the bare result or throw; the catches below turn exceptions into
            // error responses, so a handler must not send a response itself.
            result = (this->*it->second)(params);
        }
    } catch (const Failure &e) {
        // Failure is also a std::exception, so this catch must stay ahead of the general one or
        // its code would be lost.
        return SendError(id, e.code, e.what());
    } catch (const json::exception &e) {
        // Comes from at(), get() and the like when params lack a key or hold a value of the wrong
        // type.
        return SendError(id, kInvalidParams, e.what());
    } catch (const std::exception &e) {
        return SendError(id, kInternalError, e.what());
    }
    // Called after the work and before the second look at the cancelled ids, so that a cancel
    // noted by then still replaces the finished result with an error.
    if (check_input_) check_input_();
    if (cancelled()) return SendError(id, kRequestCancelled, "cancelled");
    // The result goes into the response as its text stands: pieces of
    // packed tokens are turned into numbers only as it is written.
    JsonText response;
    response.AddText("{\"jsonrpc\":\"2.0\",\"id\":" + Dump(id) + ",\"result\":").Add(std::move(result)).AddText("}");
    send_(response);
}

void Server::Notification(const std::string &method, json &params) {
    if (method == "exit") {
        // Tested before the state check below, because exit counts before initialize and after
        // shutdown too. The flag is set here and the call returns; nothing is stopped at this
        // point.
        exited_ = true;
        return;
    }
    if (method == "$/cancelRequest") return NoteCancel(params.value("id", json()));
    // Dropped without a word, as a notification has no response that could carry an error.
    if (!initialized_ || shut_down_) return;
    try {
        if (method == "textDocument/didOpen") DidOpen(params);
        else if (method == "textDocument/didChange") DidChange(params);
        else if (method == "textDocument/didClose") DidClose(params);
        else if (method == "workspace/didChangeConfiguration") Configure(params.value("settings", json()));
    } catch (const std::exception &e) {
        // An error in a notification can reach the client only as a message of its own, here a log
        // entry that names the method.
        SendJson({{"jsonrpc", "2.0"},
                  {"method", "window/logMessage"},
                  {"params", {{"type", 1}, {"message", method + ": " + e.what()}}}});
    }
}

JsonText Server::Initialize(Params params) {
    // A second call could change the position encoding and the settings under documents already
    // open.
    if (initialized_) throw Failure(kInvalidRequest, "initialize came twice");
    const json capabilities = params.value("capabilities", json::object());
    // Looking up by JSON pointer gives the default when any level of the path is missing, so
    // sparse capabilities need no checks of their own.
    const json encodings = capabilities.value("/general/positionEncodings"_json_pointer, json::array());
    // Takes utf-8 wherever it stands in the client's list; otherwise encoding_ keeps its value,
    // and the reply names the one in force.
    for (const json &e : encodings)
        if (e == "utf-8") encoding_ = PositionEncoding::kUtf8;
    multiline_tokens_ =
        capabilities.value("/textDocument/semanticTokens/multilineTokenSupport"_json_pointer, false);
    // Configure asks for a refresh only when this is set.
    refresh_tokens_ = capabilities.value("/workspace/semanticTokens/refreshSupport"_json_pointer, false);
    // Only `full: {delta: true}` says the client sends deltas; without
    // them the tokens sent are not kept.
    token_deltas_ =
        capabilities.value("/textDocument/semanticTokens/requests/full/delta"_json_pointer, json()) == json(true);
    hover_format_ = HoverFormat(capabilities.value("/textDocument/hover/contentFormat"_json_pointer, json()));
    std::string error;
    // Comes before initialized_ is set: bad options leave the server uninitialized, and the client
    // may send initialize again.
    if (!ApplySettings(params.value("initializationOptions", json()), settings_, error))
        throw Failure(kInvalidParams, error);
    initialized_ = true;
    // The client reads the type and modifier numbers of all later tokens by the legend given here,
    // and counts characters in the encoding named here.
    return JsonText(json{
        {"capabilities",
         {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
          {"semanticTokensProvider", {{"legend", SemanticLegend()}, {"range", true}, {"full", {{"delta", true}}}}},
          {"diagnosticProvider", {{"interFileDependencies", false}, {"workspaceDiagnostics", false}}},
          {"foldingRangeProvider", true},
          {"documentSymbolProvider", true},
          {"completionProvider", {{"resolveProvider", false}}},
          {"hoverProvider", true},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentHighlightProvider", true},
          {"renameProvider", {{"prepareProvider", true}}}}},
        {"serverInfo", {{"name", "formulalex-lsp"}, {"version", FORMULALEX_VERSION}}}});
}

// Handlers reach their document through this. An unknown uri throws a Failure, and a missing key a
// JSON exception; Request answers both as invalid params. The reference holds until the document
// is closed or opened again.
Server::Open &Server::Find(Params params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto it = documents_.find(uri);
    if (it == documents_.end()) throw Failure(kInvalidParams, "unknown document: " + uri);
    return it->second;
}

// The version goes along so that the client can tell which state of the text the diagnostics
// belong to.
void Server::Publish(const std::string &uri, const Open &open) {
    SendJson(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/publishDiagnostics"},
         {"params",
          {{"uri", uri}, {"version", open.document.version}, {"diagnostics", Diagnostics(open.document, encoding_)}}}});
}

void Server::DidOpen(json &params) {
    json &item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    // The text is moved out of the message, which is not needed after this:
    // a large document is then not held twice while it is scanned.
    std::string text = std::move(item.at("text").get_ref<std::string &>());
    // Opening a uri again must replace the old entry; emplace alone would keep it and ignore the
    // new text.
    documents_.erase(uri);
    // No tokens are kept yet, so a delta request that comes before a full one is answered in full.
    Open &open = documents_.emplace(uri, Open{Document(std::move(text), settings_), "", {}}).first->second;
    open.document.version = item.value("version", 0);
    Publish(uri, open);
}

void Server::DidChange(Params params) {
    Open &open = Find(params);
    Document &document = open.document;
    // Changes apply in order, and a range counts in the text that the change before it left. That
    // is why Positions is built anew inside the loop and not once ahead of it.
    for (const json &change : params.at("contentChanges")) {
        const std::string text = change.at("text").get<std::string>();
        // A change without a range carries the whole new text.
        if (!change.contains("range")) {
            document.Replace(0, document.Text().size(), text);
            continue;
        }
        const Positions positions(document, encoding_);
        const std::size_t from = positions.TextOffsetOf(change.at("range").at("start"));
        const std::size_t to = positions.TextOffsetOf(change.at("range").at("end"));
        // An end before the start is raised to the start, which makes the change an insertion:
        // from 8 and to 5 replace nothing at 8.
        document.Replace(from, std::max(from, to), text);
    }
    document.version = params.at("textDocument").value("version", document.version);
    // Diagnostics go out once, after the last change, not for the states in between.
    Publish(params.at("textDocument").at("uri").get<std::string>(), open);
}

void Server::DidClose(Params params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // Closing a document that is not open sends nothing.
    if (documents_.erase(uri) == 0) return;
    // The empty list clears the diagnostics the client still shows for the closed document.
    SendJson({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

void Server::ShowMessage(int type, const std::string &message) {
    SendJson(
        {{"jsonrpc", "2.0"}, {"method", "window/showMessage"}, {"params", {{"type", type}, {"message", message}}}});
}

void Server::Configure(const json &settings) {
    std::string error;
    // On failure ApplySettings leaves settings_ untouched, so the open documents need no reset.
    if (!ApplySettings(settings, settings_, error)) {
        // Shown to the user once, however often the client sends it again.
        if (error != shown_error_) ShowMessage(1, "formulalex-lsp: " + error + "; the settings are left as they were");
        shown_error_ = error;
        // Notification catches this and logs it, so a repeated error still reaches the log though
        // it is not shown again.
        throw std::invalid_argument(error);
    }
    // Forgetting the error lets the same mistake be shown again if it returns after a good
    // configuration.
    shown_error_.clear();
    // Encoding and keywords affect the scan, so documents already open take the new settings as
    // well and their diagnostics are sent afresh.
    for (auto &[uri, open] : documents_) {
        open.document.Reset(settings_);
        Publish(uri, open);
    }
    // Tokens are sent only when asked for, so the client has to be told that those it holds are
    // out of date.
    if (refresh_tokens_)
        SendJson({{"jsonrpc", "2.0"}, {"id", "refresh"}, {"method", "workspace/semanticTokens/refresh"}});
}

const std::string &Server::Keep(Open &open, std::shared_ptr<const std::string> data) {
    // Null for a client without deltas, which spares the memory and makes SemanticTokensDelta
    // answer in full.
    open.data = token_deltas_ ? std::move(data) : nullptr;
    // The counter goes up with every result, so an id names one result of this run, whichever
    // document it is for.
    open.result_id = std::to_string(next_result_++);
    return open.result_id;
}

JsonText Server::SemanticTokensFull(Params params) {
    Open &open = Find(params);
    // The pointer is shared: the response and, with deltas, the open document use the same packed
    // text, and it lives on while either needs it.
    const auto data = std::make_shared<const std::string>(
        SemanticData(open.document, encoding_, multiline_tokens_, 0, open.document.Text().size()));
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
    if (!open.data || params.value("previousResultId", std::string()) != open.result_id)
        return SemanticTokensFull(params);
    const auto data = std::make_shared<const std::string>(
        SemanticData(open.document, encoding_, multiline_tokens_, 0, open.document.Text().size()));
    // Must run before Keep, which replaces open.data with the new tokens.
    const SemanticEdit edit = EditBetween(*open.data, *data);
    JsonText result;
    result.AddText("{\"resultId\":" + Dump(Keep(open, data)) + ",\"edits\":[");
    // With nothing changed the list of edits stays empty, yet the result has a new id for the
    // client to name next time.
    if (edit.delete_count > 0 || edit.to > edit.from)
        result
            .AddText("{\"start\":" + std::to_string(edit.start) + ",\"deleteCount\":" +
                     std::to_string(edit.delete_count) + ",\"data\":[")
            .AddNumbers(data, edit.from, edit.to)
            .AddText("]}");
    result.AddText("]}");
    return result;
}

// Does not call Keep: a partial result has no id, and storing it would displace the full tokens
// that the next delta starts from.
JsonText Server::SemanticTokensRange(Params params) {
    const Open &open = Find(params);
    const Positions positions(open.document, encoding_);
    const json &range = params.at("range");
    auto data = std::make_shared<const std::string>(SemanticData(open.document, encoding_, multiline_tokens_,
                                                                 positions.TextOffsetOf(range.at("start")),
                                                                 positions.TextOffsetOf(range.at("end"))));
    JsonText result;
    result.AddText("{\"data\":[").AddNumbers(data, 0, data->size()).AddText("]}");
    return result;
}

// Gives on request the same diagnostics that Publish sends unasked, and always the whole list.
JsonText Server::Diagnostic(Params params) {
    return JsonText(json{{"kind", "full"}, {"items", Diagnostics(Find(params).document, encoding_)}});
}

JsonText Server::FoldingRange(Params params) { return JsonText(FoldingRanges(Find(params).document, encoding_)); }

JsonText Server::DocumentSymbol(Params params) { return JsonText(DocumentSymbols(Find(params).document, encoding_)); }

JsonText Server::Completion(Params params) {
    const Document &document = Find(params).document;
    const std::size_t at = Positions(document, encoding_).TextOffsetOf(params.at("position"));
    return JsonText(json{{"isIncomplete", false}, {"items", Completions(document, encoding_, at)}});
}

JsonText Server::Hover(Params params) {
    const Document &document = Find(params).document;
    return JsonText(HoverAt(document, encoding_, Positions(document, encoding_).TextOffsetOf(params.at("position")),
                            hover_format_));
}

namespace {

// The text offset of the request's position in its document.
std::size_t CursorOf(const Document &document, PositionEncoding encoding, const json &params) {
    return Positions(document, encoding).TextOffsetOf(params.at("position"));
}

std::string UriOf(const json &params) { return params.at("textDocument").at("uri").get<std::string>(); }

}  // namespace

JsonText Server::Definition(Params params) {
    const Document &document = Find(params).document;
    return JsonText(DefinitionAt(document, encoding_, UriOf(params), CursorOf(document, encoding_, params)));
}

JsonText Server::References(Params params) {
    const Document &document = Find(params).document;
    // Read as JSON and compared with true, so a missing value or one that is not a boolean counts
    // as false and does not throw.
    const bool declaration = params.value("/context/includeDeclaration"_json_pointer, json(false)) == json(true);
    return JsonText(
        ReferencesAt(document, encoding_, UriOf(params), CursorOf(document, encoding_, params), declaration));
}

JsonText Server::DocumentHighlight(Params params) {
    const Document &document = Find(params).document;
    return JsonText(HighlightsAt(document, encoding_, CursorOf(document, encoding_, params)));
}

JsonText Server::PrepareRename(Params params) {
    const Document &document = Find(params).document;
    std::string refusal;
    // The prefix lsp:: is needed, because inside the class the plain name finds the member
    // function.
    json result = lsp::PrepareRename(document, encoding_, CursorOf(document, encoding_, params), refusal);
    // A refusal is not a fault in the params, so it gets its own code, with the reason as the
    // message.
    if (!refusal.empty()) throw Failure(kRequestFailed, refusal);
    return JsonText(result);
}

JsonText Server::Rename(Params params) {
    const Document &document = Find(params).document;
    // A missing or non-string name throws here, before the rename is worked out.
    const std::string new_name = params.at("newName").get<std::string>();
    std::string refusal;
    json result =
        lsp::Rename(document, encoding_, UriOf(params), CursorOf(document, encoding_, params), new_name, refusal);
    if (!refusal.empty()) throw Failure(kRequestFailed, refusal);
    return JsonText(result);
}

}  // namespace lsp
