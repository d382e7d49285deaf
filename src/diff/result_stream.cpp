// Checked, visible lines.
#include "diff/result_stream.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/descriptor_writer.h"
#include "platform/visible_text.h"

namespace kospel {

ResultStream::ResultStream(int descriptor, bool escape_always)
    : descriptor_(descriptor), escape_(escape_always || isatty(descriptor) == 1) {}

bool ResultStream::write_line(const std::string& line) {
    if (error_ != 0) return false;
    std::string text;
    if (escape_) {
        // The line's own breaks are the layout; one inside it comes from a
        // name or a message, and is shown as the other controls are.
        std::string flat;
        for (const char c : line) {
            if (c == '\n') flat += "^J";
            else flat += c;
        }
        std::vector<char> visible(flat.size() * VisibleGrowth + 1);
        visible.resize(make_visible(flat.data(), flat.size(), visible.data()));
        text.assign(visible.begin(), visible.end());
    } else {
        text = line;
    }
    text += '\n';
    errno = 0;
    if (!write_all(descriptor_, text.data(), text.size())) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

void tell(const std::string& message) {
    ResultStream stream(STDERR_FILENO, true);
    stream.write_line("kospeldiff: " + message);
}

}  // namespace kospel
