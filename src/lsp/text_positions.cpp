// Positions between bytes, UTF-16 code units and the language's columns.
#include "lsp/text_positions.h"

namespace kospel {

namespace {

// The offset where the line starting at `from` ends (at its line break, or
// the text's end), and where the next line starts.
struct LineEnd {
    std::size_t end;
    std::size_t next;
};

LineEnd line_end_from(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    if (i == text.size()) return LineEnd{i, i};
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return LineEnd{i, i + 2};
    return LineEnd{i, i + 1};
}

}  // namespace

LspPosition position_of_offset(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    LspPosition position{0, 0};
    std::size_t line_start = 0;
    for (;;) {
        const LineEnd end = line_end_from(text, line_start);
        // The offset lies on this line, or on its line break.
        if (offset < end.next || end.next == end.end) {
            const std::size_t stop = offset < end.end ? offset : end.end;
            for (std::size_t i = line_start; i < stop; ++i)
                position.character += utf16_units_of_lead(static_cast<unsigned char>(text[i]));
            // Inside a multi-byte sequence: the character it belongs to began
            // before offset and was counted; take its start instead.
            if (stop < text.size() && stop > line_start && utf16_units_of_lead(static_cast<unsigned char>(text[stop])) == 0) {
                std::size_t lead = stop;
                while (lead > line_start && utf16_units_of_lead(static_cast<unsigned char>(text[lead])) == 0) --lead;
                position.character -= utf16_units_of_lead(static_cast<unsigned char>(text[lead]));
            }
            return position;
        }
        line_start = end.next;
        ++position.line;
    }
}

LineIndex::LineIndex(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t from = 0;;) {
        const LineEnd end = line_end_from(text, from);
        if (end.next == end.end) break;
        starts_.push_back(end.next);
        from = end.next;
    }
}

LspPosition LineIndex::position(std::size_t offset) const {
    if (offset > text_.size()) offset = text_.size();
    // The last line that starts at or before offset; an offset on a line
    // break belongs to the line it ends.
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        if (starts_[middle] <= offset)
            low = middle;
        else
            high = middle;
    }
    const LspPosition within = position_of_offset(text_.substr(starts_[low]), offset - starts_[low]);
    return LspPosition{static_cast<int64_t>(low) + within.line, within.character};
}

std::size_t offset_of_position(std::string_view text, LspPosition position) {
    std::size_t line_start = 0;
    for (int64_t line = 0; line < position.line; ++line) {
        const LineEnd end = line_end_from(text, line_start);
        if (end.next == end.end) return text.size();
        line_start = end.next;
    }
    const std::size_t line_end = line_end_from(text, line_start).end;
    int64_t units = 0;
    std::size_t i = line_start;
    while (i < line_end && units < position.character) {
        const int width = utf16_units_of_lead(static_cast<unsigned char>(text[i]));
        if (units + width > position.character) break;
        units += width;
        ++i;
        while (i < line_end && utf16_units_of_lead(static_cast<unsigned char>(text[i])) == 0) ++i;
    }
    return i;
}

std::size_t offset_of_place(std::string_view text, int64_t line, int64_t column) {
    std::size_t i = 0;
    for (int64_t l = 1; l < line && i < text.size(); ++i)
        if (text[i] == '\n') ++l;
    for (int64_t c = 1; c < column && i < text.size() && text[i] != '\n'; ++c) {
        ++i;
        while (i < text.size() && utf16_units_of_lead(static_cast<unsigned char>(text[i])) == 0) ++i;
    }
    return i;
}

}  // namespace kospel
