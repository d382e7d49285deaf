// The language server's core: one message from the client in, the messages
// for the client out (responses, and notifications such as diagnostics).
// Nothing here reads or writes anything, so the same core serves a process
// on standard input and output or a page that passes it messages.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/message_reader.h"

namespace kospel {

// JSON-RPC's and the protocol's error codes.
enum class RpcError : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestFailed = -32803,
};

class LanguageServer {
public:
    explicit LanguageServer(std::string version) : version_(std::move(version)) {}

    // A frame as the reader gave it: a body to parse, or one it could not read.
    std::vector<nlohmann::json> receive(const Frame& frame);
    // One parsed message.
    std::vector<nlohmann::json> handle(const nlohmann::json& message);

    // After `exit`: the process ends, 0 when `shutdown` came first.
    bool exited() const { return exited_; }
    int exit_status() const { return shut_down_ ? 0 : 1; }

    const DocumentStore& documents() const { return documents_; }

private:
    nlohmann::json request(const std::string& method, const nlohmann::json& params);
    void notification(const std::string& method, const nlohmann::json& params, std::vector<nlohmann::json>& out);
    void publish(const std::string& uri, std::vector<nlohmann::json>& out);

    std::string version_;
    DocumentStore documents_;
    bool initialized_ = false;  // `initialize` answered
    bool shut_down_ = false;    // `shutdown` answered: every request after it is refused
    bool exited_ = false;
};

// A message body as it goes out.
std::string frame_message(const nlohmann::json& message);

}  // namespace kospel
