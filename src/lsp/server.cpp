// The protocol's lifecycle and its dispatch to the features.
#include "lsp/server.h"

#include <stdexcept>

#include "lsp/features.h"
#include "lsp/run_features.h"

namespace kospel {

namespace {

using nlohmann::json;

// A request's failure, thrown inside its handler and answered as its error.
struct RequestError : std::runtime_error {
    // The base class keeps the message for what(); the code travels beside it, so that handle can
    // build the whole error response from the one exception.
    RequestError(RpcError error_code, const std::string& message) : std::runtime_error(message), code(error_code) {}
    RpcError code;
};

// The id is the request's own, or null where no usable id could be read from the message.
json error_response(const json& id, RpcError code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

// Returns a reference into object, so object must outlive the result. A holder that is no object
// and one that lacks the member fail alike, with InvalidParams.
const json& member(const json& object, const char* name) {
    if (!object.is_object()) throw RequestError(RpcError::InvalidParams, std::string("missing ") + name);
    const auto found = object.find(name);
    if (found == object.end()) throw RequestError(RpcError::InvalidParams, std::string("missing ") + name);
    return *found;
}

std::string string_member(const json& object, const char* name) {
    const json& value = member(object, name);
    if (!value.is_string()) throw RequestError(RpcError::InvalidParams, std::string(name) + " is no string");
    return value.get<std::string>();
}

// The test looks at the JSON type and not at the value: 3 passes, while 3.0 is a floating-point
// number and is refused.
int64_t integer_member(const json& object, const char* name) {
    const json& value = member(object, name);
    if (!value.is_number_integer()) throw RequestError(RpcError::InvalidParams, std::string(name) + " is no integer");
    return value.get<int64_t>();
}

// Negative numbers are refused here, so the features behind the dispatch get a line and a
// character of 0 or more.
LspPosition position_member(const json& object, const char* name) {
    const json& position = member(object, name);
    const int64_t line = integer_member(position, "line");
    const int64_t character = integer_member(position, "character");
    if (line < 0 || character < 0) throw RequestError(RpcError::InvalidParams, "a negative position");
    return LspPosition{line, character};
}

std::string uri_of(const json& params) { return string_member(member(params, "textDocument"), "uri"); }

}  // namespace

std::string frame_message(const json& message) {
    // Invalid UTF-8 in what the server quotes comes out as the replacement
    // character rather than as an exception.
    const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    // Content-Length counts the bytes of the body, not its characters, and size() gives just that:
    // the body {"a":1} is announced as 7, and a two-byte UTF-8 letter adds 2.
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Answers a frame that holds no usable JSON with a ParseError under a null id, since the id is
// lost with the body. Everything else goes on to handle.
std::vector<json> LanguageServer::receive(const Frame& frame) {
    if (frame.kind == Frame::Kind::Malformed) return {error_response(nullptr, RpcError::ParseError, frame.problem)};
    // The false turns off the parser's exceptions: a bad body comes back as a discarded value,
    // which the next line tests.
    json message = json::parse(frame.body, nullptr, false);
    if (message.is_discarded()) return {error_response(nullptr, RpcError::ParseError, "the body is no JSON")};
    return handle(message);
}

// Sorts a message by its members: id and method make a request, a method alone a notification, an
// id alone a response. The checks run in that need of each other: the id is validated first, so
// the later error responses can quote it.
std::vector<json> LanguageServer::handle(const json& message) {
    std::vector<json> out;
    if (!message.is_object()) {
        out.push_back(error_response(nullptr, RpcError::InvalidRequest, "a message is a JSON object"));
        return out;
    }
    const auto id = message.find("id");
    const auto method = message.find("method");
    const bool has_id = id != message.end();
    // A null id passes and counts as present, so such a message is handled as a request and
    // answered under null. Fractions, booleans, arrays and objects are refused.
    if (has_id && !id->is_string() && !id->is_number_integer() && !id->is_null()) {
        out.push_back(error_response(nullptr, RpcError::InvalidRequest, "an id is a number or a string"));
        return out;
    }
    if (method == message.end()) {
        // A response to a request of the server's: it sends none it waits for.
        if (!has_id) out.push_back(error_response(nullptr, RpcError::InvalidRequest, "no method"));
        return out;
    }
    if (!method->is_string()) {
        out.push_back(error_response(has_id ? *id : json(nullptr), RpcError::InvalidRequest, "the method is no string"));
        return out;
    }
    const std::string name = method->get<std::string>();
    // Absent params become an empty object, so a handler that needs a member reports it as missing
    // instead of meeting a special case.
    const json params = message.value("params", json::object());
    if (!has_id) {
        try {
            notification(name, params, out);
        } catch (const RequestError&) {
            // A notification has no answer, not even for its faults.
        } catch (const json::exception&) {
        }
        return out;
    }
    try {
        // This comes before the shutdown test, so a shutdown sent ahead of initialize is itself
        // refused and leaves shut_down_ false.
        if (name != "initialize" && !initialized_)
            throw RequestError(RpcError::ServerNotInitialized, "initialize first");
        if (shut_down_) throw RequestError(RpcError::InvalidRequest, "the server is shut down");
        // When request throws, nothing has been inserted yet, so the client gets either a result
        // or an error for its id and not both.
        out.insert(out.begin(), json{{"jsonrpc", "2.0"}, {"id", *id}, {"result", request(name, params)}});
    } catch (const RequestError& error) {
        out.push_back(error_response(*id, error.code, error.what()));
    } catch (const json::exception& error) {
        // The JSON library throws this when a member has the wrong type, for instance an
        // includeDeclaration that is a string, so the fault is put down to the params.
        out.push_back(error_response(*id, RpcError::InvalidParams, error.what()));
    }
    return out;
}

// Returns the bare result, which handle wraps with the id; failures leave as exceptions. The order
// of the tests matters: lifecycle methods need no document, and the document methods without a
// position are served before the position is read.
json LanguageServer::request(const std::string& method, const json& params) {
    if (method == "initialize") {
        if (initialized_) throw RequestError(RpcError::InvalidRequest, "initialize was answered already");
        initialized_ = true;
        // What is promised here has to match the dispatch below and notification. A change of 2
        // asks for incremental edits, which is why didChange reads a range with each change; full
        // offers semantic tokens for the whole document.
        return {{"capabilities",
                 {{"positionEncoding", "utf-16"},
                  {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                  {"hoverProvider", true},
                  {"completionProvider", {{"resolveProvider", false}}},
                  {"signatureHelpProvider", {{"triggerCharacters", {" "}}}},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"documentHighlightProvider", true},
                  {"renameProvider", {{"prepareProvider", true}}},
                  {"documentSymbolProvider", true},
                  {"foldingRangeProvider", true},
                  {"semanticTokensProvider", {{"legend", semantic_tokens_legend()}, {"full", true}}},
                  {"documentFormattingProvider", true},
                  {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                  {"codeLensProvider", {{"resolveProvider", false}}}}},
                {"serverInfo", {{"name", "kospel-lsp"}, {"version", version_}}}};
    }
    if (method == "shutdown") {
        shut_down_ = true;
        // A successful response must carry a result, so shutdown answers with an explicit null.
        return nullptr;
    }
    // Every other request is of one open document.
    static const char* const DocumentMethods[] = {
        "textDocument/hover",          "textDocument/completion",     "textDocument/signatureHelp",
        "textDocument/definition",     "textDocument/references",     "textDocument/documentHighlight",
        "textDocument/prepareRename",  "textDocument/rename",         "textDocument/documentSymbol",
        "textDocument/foldingRange",   "textDocument/semanticTokens/full", "textDocument/formatting",
        "textDocument/codeAction",     "textDocument/codeLens",
    };
    // The method is checked before the params, so an unknown one is answered with MethodNotFound
    // even when it names no document.
    bool known = false;
    for (const char* document_method : DocumentMethods) known = known || method == document_method;
    if (!known) throw RequestError(RpcError::MethodNotFound, "no method " + method);
    const std::string uri = uri_of(params);
    const Document* document = documents_.find(uri);
    if (document == nullptr) throw RequestError(RpcError::InvalidParams, "no open document " + uri);
    if (method == "textDocument/documentSymbol") return document_symbols(*document);
    if (method == "textDocument/foldingRange") return folding_ranges(*document);
    if (method == "textDocument/semanticTokens/full") return semantic_tokens(*document);
    if (method == "textDocument/formatting") return formatting_edits(*document);
    if (method == "textDocument/codeLens") return code_lenses(*document);
    if (method == "textDocument/codeAction") {
        const json& range = member(params, "range");
        return code_actions(*document, uri, position_member(range, "start"), position_member(range, "end"));
    }
    // The methods left from here on all carry a position; reading it earlier would refuse those
    // above, whose params have none.
    const LspPosition position = position_member(params, "position");
    if (method == "textDocument/hover") return hover_at(*document, position);
    if (method == "textDocument/completion") return completion_at(*document, position);
    if (method == "textDocument/signatureHelp") return signature_help_at(*document, position);
    if (method == "textDocument/definition") return definition_at(*document, uri, position);
    if (method == "textDocument/documentHighlight") return highlights_at(*document, position);
    if (method == "textDocument/prepareRename") return prepare_rename_at(*document, position);
    if (method == "textDocument/references") {
        const json context = params.value("context", json::object());
        return references_at(*document, uri, position, context.value("includeDeclaration", true));
    }
    // textDocument/rename
    Refusal refusal;
    // Rename has no test of its own: it is what remains of DocumentMethods. A method added to that
    // table without a branch above would end up here and run as a rename.
    json edit = rename_at(*document, uri, position, string_member(params, "newName"), refusal);
    // A non-empty message is the sign of a refusal; the edit is then dropped and the reason goes
    // to the client as the error.
    if (!refusal.message.empty()) throw RequestError(RpcError::RequestFailed, refusal.message);
    return edit;
}

// Messages for the client are appended to out. A RequestError or JSON exception thrown here is
// swallowed by handle, so a malformed notification ends without an answer.
void LanguageServer::notification(const std::string& method, const json& params, std::vector<json>& out) {
    if (method == "exit") {
        exited_ = true;
        return;
    }
    // Before `initialize` every notification but `exit` is dropped, and after
    // `shutdown` the documents no longer matter.
    if (!initialized_ || shut_down_) return;
    if (method == "textDocument/didOpen") {
        const json& document = member(params, "textDocument");
        const std::string uri = string_member(document, "uri");
        documents_.open(uri, string_member(document, "text"), document.value("version", int64_t{0}));
        publish(uri, out);
    } else if (method == "textDocument/didChange") {
        const std::string uri = uri_of(params);
        const json& changes = member(params, "contentChanges");
        if (!changes.is_array()) return;
        // The whole list is read before the store is touched, so a fault in a later change leaves
        // the document without the earlier ones too.
        std::vector<TextChange> list;
        for (const json& change : changes) {
            TextChange text_change;
            text_change.text = string_member(change, "text");
            // A change without a range stands, in the protocol, for the new text of the whole
            // document; its range is left unset.
            if (change.contains("range")) {
                const json& range = change["range"];
                text_change.range = LspRange{position_member(range, "start"), position_member(range, "end")};
            }
            list.push_back(std::move(text_change));
        }
        const json& document = member(params, "textDocument");
        // The changes keep the client's order, which matters because in the protocol each range
        // refers to the text as the changes before it left it.
        documents_.change(uri, list.data(), list.size(), document.value("version", int64_t{0}));
        publish(uri, out);
    } else if (method == "textDocument/didClose") {
        const std::string uri = uri_of(params);
        documents_.close(uri);
        // Diagnostics of a closed document are the client's to forget.
        out.push_back({{"jsonrpc", "2.0"},
                       {"method", "textDocument/publishDiagnostics"},
                       {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    }
    // Every other notification (`initialized`, `$/cancelRequest`, settings
    // changed, ...) asks nothing of this server.
}

// Looks the document up afresh, so it must be called after the store has taken the new text. If
// the uri is not found, an empty list goes out without a version, which clears what the client
// shows.
void LanguageServer::publish(const std::string& uri, std::vector<json>& out) {
    const Document* document = documents_.find(uri);
    json params = {{"uri", uri}, {"diagnostics", document != nullptr ? diagnostics_json(*document) : json::array()}};
    if (document != nullptr) params["version"] = document->version;
    out.push_back({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
}

}  // namespace kospel
