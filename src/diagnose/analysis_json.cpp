// The JSON of an analysis, written directly: it is made in the browser's
// module too, where no JSON library of the system is at hand, and only
// written, never read. Strings go as UTF-8 with the characters JSON must
// escape escaped; a byte that is not UTF-8 (a quoted token may hold one)
// becomes U+FFFD, so the whole is always valid JSON.
#include "diagnose/analysis_json.h"

#include <cstdio>

namespace kospel {
namespace {

// The length of the UTF-8 sequence that starts at i, or 0 when it is none.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    // Taken as unsigned, since plain char may be signed: 0xC3 would then be negative and pass the
    // test for ASCII below.
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 0x6, so 2; 0xE2 >> 4 is 0xE, so 3. A
    // continuation byte such as 0x82 matches no pattern and gives 0.
    const std::size_t length = byte < 0x80           ? 1
                               : (byte >> 5) == 0x6  ? 2
                               : (byte >> 4) == 0xE  ? 3
                               : (byte >> 3) == 0x1E ? 4
                                                     : 0;
    // Must come before the loop, which reads up to text[i + length - 1]: a lone 0xC3 at the end of
    // the text asks for 2 bytes and gets 0.
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// Appends JSON to one string, with a single flag deciding the commas. It doesn't check nesting:
// callers pair each open with its close and write a key before each value in an object.
class Writer {
public:
    std::string out;

    // Writes the quoted text alone, without a comma, because key and text both build on it and
    // have placed theirs already.
    void string(std::string_view text) {
        out.push_back('"');
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\r') {
                out += "\\r";
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else if (byte >= 0x80) {
                const std::size_t length = sequence_length(text, i);
                if (length == 0) {
                    out += "\\ufffd";
                    // Only one byte is passed over, so reading resumes at the very next one: a
                    // cut-off E2 82 gives two replacement characters, and good text behind a bad
                    // byte is kept.
                    ++i;
                } else {
                    out.append(text.substr(i, length));
                    i += length;
                }
                // Skips the shared ++i below, as i already stands behind what was read.
                continue;
            } else {
                out.push_back(c);
            }
            ++i;
        }
        out.push_back('"');
    }
    void key(const char* name) {
        comma();
        string(name);
        out.push_back(':');
        // Keeps the value that follows from putting a comma after the colon.
        fresh_ = true;
    }
    void number(long long value) {
        comma();
        out += std::to_string(value);
    }
    void boolean(bool value) {
        comma();
        out += value ? "true" : "false";
    }
    void text(std::string_view value) {
        comma();
        string(value);
    }
    void open(char bracket) {
        comma();
        out.push_back(bracket);
        fresh_ = true;
    }
    void close(char bracket) {
        out.push_back(bracket);
        // The closed object or array is itself a value of the one around it, so the next sibling
        // takes a comma. This also resets the flag after an empty one, and is why no stack of
        // levels is needed.
        fresh_ = false;
    }
    void range(TextRange r) {
        open('[');
        number(static_cast<long long>(r.begin));
        number(static_cast<long long>(r.end));
        close(']');
    }

private:
    // A value or key after another in the same object or array takes a comma.
    void comma() {
        if (!fresh_ && !out.empty()) out.push_back(',');
        fresh_ = false;
    }
    // True just after an opening bracket or a colon, and at the start: where no comma may stand.
    bool fresh_ = true;
};

void write_summary(Writer& w, const DrawingSummary& s) {
    w.open('{');
    w.key("lines");
    w.number(s.lines);
    w.key("circles");
    w.number(s.circles);
    w.key("arcs");
    w.number(s.arcs);
    w.key("ellipses");
    w.number(s.ellipses);
    w.key("end_x");
    w.number(s.end_x);
    w.key("end_y");
    w.number(s.end_y);
    w.key("heading");
    w.number(s.heading);
    w.key("text");
    w.text(s.text);
    w.close('}');
}

void write_diagnostic(Writer& w, const Diagnostic& d) {
    w.open('{');
    w.key("severity");
    w.text(severity_name(d.severity));
    w.key("code");
    w.text(d.code);
    w.key("message");
    w.text(d.message);
    w.key("range");
    w.range(d.range);
    w.key("line");
    w.number(d.place.line);
    w.key("column");
    w.number(d.place.column);
    w.key("fixes");
    w.open('[');
    for (const Fix& f : d.fixes) {
        w.open('{');
        w.key("title");
        w.text(f.title);
        w.key("range");
        w.range(f.range);
        // May be empty, for a fix that only removes its range; a fix that only inserts has a range
        // whose begin equals its end.
        w.key("replacement");
        w.text(f.replacement);
        w.close('}');
    }
    w.close(']');
    w.key("explanations");
    w.open('[');
    for (const Explanation& e : d.explanations) {
        w.open('{');
        w.key("id");
        w.text(e.id);
        w.key("args");
        w.open('{');
        // The placeholders' names become the object's keys, in the order of the list.
        for (const auto& [name, value] : e.args) {
            w.key(name.c_str());
            w.text(value);
        }
        w.close('}');
        w.key("text");
        w.text(e.text);
        w.close('}');
    }
    w.close(']');
    w.close('}');
}

}  // namespace

const char* severity_name(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Hint: return "hint";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string analysis_json(const Analysis& analysis) {
    Writer w;
    w.open('{');
    w.key("budget_spent");
    w.boolean(analysis.budget_spent);
    w.key("steps");
    w.number(static_cast<long long>(analysis.steps));
    w.key("diagnostics");
    w.open('[');
    for (const Diagnostic& d : analysis.diagnostics) write_diagnostic(w, d);
    w.close(']');
    w.key("variables");
    w.open('[');
    for (const VariableFact& v : analysis.variables) {
        w.open('{');
        w.key("name");
        w.text(v.name);
        w.key("value");
        w.number(v.value);
        w.key("first_assigned");
        w.range(v.first_assigned);
        w.close('}');
    }
    w.close(']');
    w.key("subroutines");
    w.open('[');
    for (const SubroutineFact& s : analysis.subroutines) {
        w.open('{');
        w.key("name");
        w.text(s.name);
        w.key("definition");
        w.range(s.definition);
        w.key("calls");
        w.number(s.calls);
        w.key("draws");
        write_summary(w, s.draws);
        w.close('}');
    }
    w.close(']');
    w.key("main_program");
    write_summary(w, analysis.main_program);
    w.close('}');
    // A member of a local is not moved implicitly on return, so without the move the whole text
    // would be copied.
    return std::move(w.out);
}

}  // namespace kospel
