// The diagnostics of a program for the page (diagnose/analysis.h): its first
// error with the exact message, the openers it never closes, and hints of
// what its run did (a variable that stays as it was in an endless loop, a
// count that wraps), each with its explanations' ids, their arguments and
// their English sentences; the page shows them in the learner's words,
// translated by id. Given to the script as one JSON text, since what it
// holds is lists of strings of any length.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "diagnose/analysis.h"
#include "playground.h"

namespace kospel {
namespace {

// A JSON string of the text, which is UTF-8 as the program gave it, or the
// interpreter's own ASCII.
void add_string(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}

void add_range(std::string& json, const TextRange& range) {
    json += "[" + std::to_string(range.begin) + "," + std::to_string(range.end) + "]";
}

const char* severity_name(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Hint: return "hint";
    }
    return "hint";
}

void add_explanation(std::string& json, const Explanation& explanation) {
    json += "{\"id\":";
    add_string(json, explanation.id);
    json += ",\"args\":{";
    bool first = true;
    for (const auto& [name, value] : explanation.args) {
        if (!first) json += ',';
        first = false;
        add_string(json, name);
        json += ':';
        add_string(json, value);
    }
    json += "},\"text\":";
    add_string(json, explanation.text);
    json += '}';
}

void add_diagnostic(std::string& json, const Diagnostic& d) {
    json += "{\"severity\":\"";
    json += severity_name(d.severity);
    json += "\",\"code\":";
    add_string(json, d.code);
    json += ",\"message\":";
    add_string(json, d.message);
    json += ",\"range\":";
    add_range(json, d.range);
    json += ",\"line\":" + std::to_string(d.place.line) + ",\"column\":" + std::to_string(d.place.column);
    json += ",\"fixes\":[";
    for (std::size_t i = 0; i < d.fixes.size(); ++i) {
        if (i > 0) json += ',';
        json += "{\"title\":";
        add_string(json, d.fixes[i].title);
        json += ",\"range\":";
        add_range(json, d.fixes[i].range);
        json += ",\"replacement\":";
        add_string(json, d.fixes[i].replacement);
        json += '}';
    }
    json += "],\"explanations\":[";
    for (std::size_t i = 0; i < d.explanations.size(); ++i) {
        if (i > 0) json += ',';
        add_explanation(json, d.explanations[i]);
    }
    json += "]}";
}

}  // namespace
}  // namespace kospel

using namespace kospel;

extern "C" {

// Analyses the program text within max_steps steps; returns the JSON text
// { diagnostics: [...], budgetSpent, steps }, kept in the Playground until
// the next analysis. Ranges are byte offsets in the text as given.
EMSCRIPTEN_KEEPALIVE const char* kospel_analyse(Playground* p, const char* bytes, int size, double max_steps) {
    AnalysisOptions options;
    options.max_steps = max_steps <= 0 ? 1 : static_cast<std::uint64_t>(max_steps);
    const Analysis analysis = analyse_text(std::string_view(bytes, static_cast<std::size_t>(size)), options);
    std::string& json = p->analysis_json;
    json = "{\"diagnostics\":[";
    for (std::size_t i = 0; i < analysis.diagnostics.size(); ++i) {
        if (i > 0) json += ',';
        add_diagnostic(json, analysis.diagnostics[i]);
    }
    json += "],\"budgetSpent\":";
    json += analysis.budget_spent ? "true" : "false";
    json += ",\"steps\":" + std::to_string(analysis.steps) + "}";
    return json.c_str();
}

}  // extern "C"
