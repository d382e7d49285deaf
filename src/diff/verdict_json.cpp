// Verdicts as JSON: one object a line, every field always there.
#include <cstdio>
#include <string>

#include "diff/marks.h"
#include "diff/verdict.h"

namespace kospel {

namespace {

std::string unicode_escape(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", c);
    return text;
}

// Three decimals, rounded: 2.0 / 3 gives 0.667. The result goes into the JSON as a bare number,
// without quotes.
std::string fixed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Builds the object's text in the order of the calls. Names are not escaped, so they must be plain
// literals, and at least one field is needed before end(), because the opening brace comes with
// the first one.
class JsonObject {
public:
    void field(const char* name) {
        // Empty text marks the first field, which opens the object; later ones put a comma before
        // themselves instead.
        text_ += text_.empty() ? "{\"" : ", \"";
        text_ += name;
        text_ += "\": ";
    }
    void string(const char* name, const char* value) {
        field(name);
        append_json_string(text_, value);
    }
    void number(const char* name, int64_t value) {
        field(name);
        text_ += std::to_string(value);
    }
    // The value is added as it stands, so it must already be valid JSON: a number from fixed(), a
    // literal or a finished array.
    void raw(const char* name, const std::string& value) {
        field(name);
        text_ += value;
    }
    void boolean(const char* name, bool value) { raw(name, value ? "true" : "false"); }
    void null(const char* name) { raw(name, "null"); }
    std::string end() { return text_ + "}"; }

private:
    std::string text_;
};

}  // namespace

namespace {

// Each item's points as the mark counts them: earned, of points.
std::string items_json(const Marks& marks) {
    std::string text = "[";
    for (const ItemResult& item : marks.items) {
        // More than the opening bracket means an item came before, so no comma leads or trails,
        // and a mark without items gives [].
        if (text.size() > 1) text += ", ";
        text += "{\"name\": ";
        append_json_string(text, item.name.c_str());
        text += ", \"points\": " + fixed(item.points) + ", \"earned\": " + fixed(item.earned);
        text += std::string(", \"passed\": ") + (item.passed ? "true" : "false") + ", \"reason\": ";
        append_json_string(text, item.reason.c_str());
        text += "}";
    }
    return text + "]";
}

}  // namespace

void append_json_string(std::string& out, const char* text) {
    out += '"';
    // Read as unsigned: where char is signed, bytes from 0x80 would be negative and fall into the
    // branch for control characters.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        const unsigned char c = *s;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++s;
        } else if (c < 0x20) {
            const char* named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
            out += named != nullptr ? std::string(named) : unicode_escape(c);
            ++s;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++s;
        } else {
            // The length a lead byte promises. Continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and
            // those above 0xF4 can't begin a character and get 0.
            int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            // A length of 0 also ends the loop. The terminating zero is not a continuation byte,
            // so a character cut short at the end of the text is never read past it.
            for (int i = 1; i < length; ++i)
                if ((s[i] & 0xC0) != 0x80) length = 0;
            // Overlong and surrogate forms are not valid either.
            if (length == 3 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))) length = 0;
            // After 0xF0 a second byte below 0x90 is an overlong form; after 0xF4 one from 0x90
            // lies beyond U+10FFFF, the last code point.
            if (length == 4 && ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))) length = 0;
            if (length == 0) {
                out += unicode_escape(c);
                ++s;
            } else {
                out.append(reinterpret_cast<const char*>(s), static_cast<std::size_t>(length));
                s += length;
            }
        }
    }
    out += '"';
}

std::string json_line(const char* file, const char* learner, const Verdict& verdict, const Judging& judging,
                      const Marks& marks) {
    const Result result = result_of(verdict, judging);
    const bool hide = judging.hide_reference;
    JsonObject o;
    o.string("file", file);
    o.string("result", result_name(result));
    o.string("reason", result == Result::Pass ? "" : reasons_of(verdict, judging).c_str());
    // The exit status means something only when the run ended by itself; in the other cases the
    // field is null, not 0.
    const bool ended = verdict.reported && !verdict.read_failed && !stopped_by_limit(verdict);
    if (ended) o.number("status", verdict.status);
    else o.null("status");
    // A file that could not be read still has its message here, although its status is null.
    const bool has_message = verdict.reported && verdict.message[0] != '\0' && !stopped_by_limit(verdict);
    if (has_message) o.string("message", verdict.message);
    else o.null("message");
    if (has_message && verdict.has_place) {
        o.number("line", verdict.line);
        o.number("column", verdict.column);
    } else {
        o.null("line");
        o.null("column");
    }
    // Stricter than the verdict's own flag: a run that ended in an error may have had scenes
    // compared, yet its figures are given as null.
    const bool compared = verdict.reported && verdict.compared && verdict.status == 0 && !stopped_by_limit(verdict);
    if (compared) {
        // The reference's ink, or what gives it with the program's own
        // figures, is not shown when it is hidden.
        if (hide) o.null("drawn");
        else o.number("drawn", verdict.expected_drawn + verdict.actual_drawn);
        o.number("unmatched", verdict.missing + verdict.extra);
        // The percentage would give the reference away: 30 unmatched at 10 percent means 300
        // drawn, and less the program's 140 that leaves 160.
        if (hide) o.null("unmatched_percent");
        else
            o.raw("unmatched_percent", fixed(unmatched_percent(verdict.missing + verdict.extra,
                                                               verdict.expected_drawn + verdict.actual_drawn)));
        if (hide) o.null("expected_drawn");
        else o.number("expected_drawn", verdict.expected_drawn);
        o.number("actual_drawn", verdict.actual_drawn);
        o.number("missing", verdict.missing);
        o.number("extra", verdict.extra);
        o.boolean("background_matches", verdict.picture.background_matches);
    } else {
        // The same names as in the branch above; a field added there must be added here too, or
        // lines would differ in their fields.
        for (const char* name : {"drawn", "unmatched", "unmatched_percent", "expected_drawn", "actual_drawn", "missing",
                                 "extra", "background_matches"})
            o.null(name);
    }
    const TraceDifference& t = verdict.trace;
    const bool trace_differs = compared && judging.trace && t.differs;
    if (trace_differs) {
        o.number("trace_line", t.line);
        // Null stands both for a reference without a line at this place and for one that is
        // hidden.
        if (t.has_expected && !hide) o.string("expected_line", t.expected);
        else o.null("expected_line");
        if (t.has_actual) o.string("actual_line", t.actual);
        else o.null("actual_line");
    } else {
        o.null("trace_line");
        o.null("expected_line");
        o.null("actual_line");
    }
    if (verdict.timed_out || verdict.time_limit) o.string("limit", "time");
    else if (verdict.step_limit) o.string("limit", "steps");
    else o.null("limit");
    // The signal of a worker killed by the clock's guard is left out, as the limit field already
    // tells of it.
    if (verdict.signal != 0 && !verdict.timed_out) o.number("signal", verdict.signal);
    else o.null("signal");
    o.raw("time", fixed(verdict.seconds));
    if (verdict.reported) o.number("steps", static_cast<int64_t>(verdict.steps));
    else o.null("steps");
    o.string("learner", learner);
    o.raw("score", fixed(marks.share()));
    if (compared) {
        o.number("largest_group", verdict.largest_group);
        o.number("scenes", verdict.actual_scenes);
        o.number("expected_scenes", verdict.expected_scenes);
        o.number("scene", verdict.scene);
    } else {
        for (const char* name : {"largest_group", "scenes", "expected_scenes", "scene"}) o.null(name);
    }
    if (trace_differs && verdict.trace_has_place) {
        o.number("trace_program_line", verdict.trace_program_line);
        o.number("trace_program_column", verdict.trace_program_column);
    } else {
        o.null("trace_program_line");
        o.null("trace_program_column");
    }
    o.raw("items", items_json(marks));
    return o.end();
}

}  // namespace kospel
