// Judging a verdict and writing it out.
#include "diff/verdict.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kospel {

namespace {

bool picture_fails(const Verdict& verdict, const Judging& judging) {
    const PictureComparison& p = verdict.picture;
    const double drawn = static_cast<double>(p.expected_drawn + p.actual_drawn);
    const double unmatched = static_cast<double>(p.missing + p.extra);
    return !p.background_matches || unmatched * 100.0 > judging.max_unmatched * drawn;
}

bool trace_fails(const Verdict& verdict, const Judging& judging) { return judging.trace && verdict.trace.differs; }

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

std::string seconds_text(double seconds) {
    std::string text = format("%.3f", seconds);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string percent_text(const PictureComparison& picture) {
    const double percent = unmatched_percent(picture);
    if (percent > 0 && percent < 0.05) return "<0.1%";
    return format("%.1f%%", percent);
}

std::string quoted_line(bool present, const char* line) {
    if (!present) return "the end of the trace";
    std::string text = "\"";
    text += line;
    text += '"';
    return text;
}

// A JSON string: quotes, backslashes and control characters escaped, and any
// byte that is not part of valid UTF-8 taken as the Latin-1 character of its
// value, so that every line parses whatever the names in a program hold.
void append_json_string(std::string& out, const char* text) {
    out += '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        const unsigned char c = *s;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++s;
        } else if (c < 0x20) {
            const char* named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
            out += named != nullptr ? std::string(named) : format("\\u%04x", c);
            ++s;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++s;
        } else {
            int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            for (int i = 1; i < length; ++i)
                if ((s[i] & 0xC0) != 0x80) length = 0;
            // Overlong and surrogate forms are not valid either.
            if (length == 3 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))) length = 0;
            if (length == 4 && ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))) length = 0;
            if (length == 0) {
                out += format("\\u%04x", c);
                ++s;
            } else {
                out.append(reinterpret_cast<const char*>(s), static_cast<std::size_t>(length));
                s += length;
            }
        }
    }
    out += '"';
}

class JsonObject {
public:
    void field(const char* name) {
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

double unmatched_percent(const PictureComparison& picture) {
    const int64_t drawn = picture.expected_drawn + picture.actual_drawn;
    if (drawn == 0) return 0;
    return 100.0 * static_cast<double>(picture.missing + picture.extra) / static_cast<double>(drawn);
}

Result result_of(const Verdict& verdict, const Judging& judging) {
    if (verdict.timed_out || verdict.step_limit) return Result::Timeout;
    if (!verdict.reported || verdict.read_failed || verdict.status != 0) return Result::Error;
    if (picture_fails(verdict, judging) || trace_fails(verdict, judging)) return Result::Fail;
    return Result::Pass;
}

const char* result_name(Result result) {
    switch (result) {
    case Result::Pass: return "pass";
    case Result::Fail: return "fail";
    case Result::Error: return "error";
    case Result::Timeout: return "timeout";
    }
    return "error";
}

std::string describe(const Verdict& verdict, const Judging& judging) {
    if (verdict.timed_out) return "fail: did not finish within " + seconds_text(judging.timeout) + " s";
    if (verdict.step_limit) return "fail: did not finish within " + std::to_string(judging.max_steps) + " steps";
    if (!verdict.reported) {
        if (verdict.signal != 0) {
            return format("fail: the check ended with signal %d (%s)", verdict.signal, strsignal(verdict.signal));
        }
        return "fail: the check ended without a result";
    }
    if (verdict.read_failed) return std::string("fail: cannot be read: ") + verdict.message;
    if (verdict.status != 0) {
        if (verdict.has_place) {
            return format("fail: stopped by an error at line %lld, column %lld: ", static_cast<long long>(verdict.line),
                          static_cast<long long>(verdict.column)) +
                   verdict.message;
        }
        return std::string("fail: stopped by an error: ") + verdict.message;
    }
    std::string reasons;
    const auto add = [&reasons](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
    if (picture_fails(verdict, judging)) {
        const PictureComparison& p = verdict.picture;
        if (p.missing + p.extra != 0 || p.background_matches) {
            const long long unmatched = p.missing + p.extra;
            const long long drawn = p.expected_drawn + p.actual_drawn;
            add(format("%lld of %lld drawn pixels unmatched (", unmatched, drawn) + percent_text(p) + ")");
        }
        if (!p.background_matches) add("the background has another colour");
    }
    if (trace_fails(verdict, judging)) {
        const TraceDifference& t = verdict.trace;
        add("trace differs at line " + std::to_string(t.line) + ": expected " +
            quoted_line(t.has_expected, t.expected) + ", got " + quoted_line(t.has_actual, t.actual));
    }
    return reasons.empty() ? "pass" : "fail: " + reasons;
}

std::string json_line(const char* file, const Verdict& verdict, const Judging& judging) {
    const Result result = result_of(verdict, judging);
    JsonObject o;
    o.string("file", file);
    o.string("result", result_name(result));
    const std::string text = describe(verdict, judging);
    o.string("reason", result == Result::Pass ? "" : text.c_str() + std::strlen("fail: "));
    const bool ended = verdict.reported && !verdict.read_failed && !verdict.timed_out && !verdict.step_limit;
    if (ended) o.number("status", verdict.status);
    else o.null("status");
    const bool has_message = verdict.reported && verdict.message[0] != '\0' && !verdict.step_limit;
    if (has_message) o.string("message", verdict.message);
    else o.null("message");
    if (has_message && verdict.has_place) {
        o.number("line", verdict.line);
        o.number("column", verdict.column);
    } else {
        o.null("line");
        o.null("column");
    }
    const bool compared = verdict.reported && verdict.compared;
    const PictureComparison& p = verdict.picture;
    if (compared) {
        o.number("drawn", p.expected_drawn + p.actual_drawn);
        o.number("unmatched", p.missing + p.extra);
        o.raw("unmatched_percent", format("%.3f", unmatched_percent(p)));
        o.number("expected_drawn", p.expected_drawn);
        o.number("actual_drawn", p.actual_drawn);
        o.number("missing", p.missing);
        o.number("extra", p.extra);
        o.boolean("background_matches", p.background_matches);
    } else {
        for (const char* name : {"drawn", "unmatched", "unmatched_percent", "expected_drawn", "actual_drawn", "missing",
                                 "extra", "background_matches"})
            o.null(name);
    }
    const TraceDifference& t = verdict.trace;
    if (compared && judging.trace && t.differs) {
        o.number("trace_line", t.line);
        if (t.has_expected) o.string("expected_line", t.expected);
        else o.null("expected_line");
        if (t.has_actual) o.string("actual_line", t.actual);
        else o.null("actual_line");
    } else {
        o.null("trace_line");
        o.null("expected_line");
        o.null("actual_line");
    }
    if (verdict.timed_out) o.string("limit", "time");
    else if (verdict.step_limit) o.string("limit", "steps");
    else o.null("limit");
    if (verdict.signal != 0 && !verdict.timed_out) o.number("signal", verdict.signal);
    else o.null("signal");
    o.raw("time", format("%.3f", verdict.seconds));
    if (verdict.reported) o.number("steps", static_cast<int64_t>(verdict.steps));
    else o.null("steps");
    return o.end();
}

}  // namespace kospel
