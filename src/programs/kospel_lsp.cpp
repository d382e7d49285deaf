// kospel-lsp: the language server for editors, speaking the Language Server
// Protocol on standard input and output; or, with --format, the canonical
// layout of a program file written to standard output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lsp/formatter.h"
#include "lsp/server.h"
#include "platform/descriptor_writer.h"
#include "platform/standard_descriptors.h"
#include "programs/command_line.h"

namespace kospel {
namespace {

// run takes the presence of an option to mean --format, since this is the only row; a second row
// needs a look at GivenOption::index there and a higher count in Help.
constexpr ProgramOption Options[] = {
    {"format", nullptr, "write FILE in the canonical layout to standard output, and end"},
};
constexpr ProgramHelp Help{"kospel-lsp", "[--format FILE]",
                           "Answers an editor's questions about kospel programs (errors as you type,\n"
                           "help on commands, completion, rename, layout, what each part draws) over\n"
                           "the Language Server Protocol on standard input and output.",
                           Options, 1, "An editor starts it; it ends when the editor says exit."};

// Nothing is written to standard output until the whole layout is ready, so a program that
// format_program refuses leaves it empty. Each failure is told on standard error and gives status
// 1.
int format_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "kospel-lsp: cannot read '%s'\n", path);
        return 1;
    }
    // The parentheses round the first iterator keep this line from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::optional<std::string> formatted = format_program(text);
    if (!formatted) {
        std::fprintf(stderr, "kospel-lsp: '%s' is left as it is: the language would not load it as written\n", path);
        return 1;
    }
    if (!write_all(STDOUT_FILENO, formatted->data(), formatted->size())) {
        std::fprintf(stderr, "kospel-lsp: cannot write the layout\n");
        return 1;
    }
    return 0;
}

// Bytes from standard input pass through the reader, which cuts them into frames, to the server,
// whose messages are framed again and written out before the next frame is taken.
int serve() {
    LanguageServer server(program_version());
    MessageReader reader;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // The client has gone without `exit`: the protocol's status for that.
        if (got <= 0) return 1;
        // A read may end inside a frame or bring several at once, so the reader lives across reads
        // and is drained before the next one.
        reader.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        Frame frame;
        while (reader.next(frame)) {
            for (const nlohmann::json& message : server.receive(frame)) {
                const std::string bytes = frame_message(message);
                if (!write_all(STDOUT_FILENO, bytes.data(), bytes.size())) return 1;
            }
            // Asked after a frame's messages are written, so they still go out; frames behind it
            // in the same chunk are left unread.
            if (server.exited()) return server.exit_status();
        }
    }
}

int run(int argc, char** argv) {
    CommandLine line;
    int status = 0;
    if (!line.read(argc, argv, Help, &status)) return status;
    if (!line.options().empty()) {
        if (line.operand_count() != 1) return usage_error(Help, "--format takes one FILE");
        return format_file(line.operand(0));
    }
    if (line.operand_count() > 0) return usage_error(Help, "no FILE without --format");
    return serve();
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
