// libFuzzer target for the language server: the input is the bytes a client
// sends, cut into reads of a size its first byte chooses, and (when that
// byte is odd) led by an initialize and a document opened, so that mutations
// reach the features as well as the framing. Every frame goes through the
// server, every answer is framed as it would be written; nothing may crash,
// leak or trip the sanitizers, and what the reader holds stays bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/message_reader.h"
#include "lsp/server.h"

namespace {

std::string framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    std::string bytes;
    if ((data[0] & 1) != 0) {
        bytes += framed(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
        bytes += framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                        R"({"uri":"f","languageId":"kospel","version":1,"text":": SQ FORWARD 10 ;\n[c] SQ TURN 90\n"}}})");
    }
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

    kospel::LanguageServer server("fuzz");
    kospel::MessageReader reader(std::size_t{1} << 20);
    kospel::Frame frame;
    for (std::size_t at = 0; at < bytes.size() && !server.exited(); at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
        while (!server.exited() && reader.next(frame)) {
            for (const nlohmann::json& message : server.receive(frame)) (void)kospel::frame_message(message);
        }
        if (reader.held() > bytes.size() + piece) __builtin_trap();
    }
    return 0;
}
