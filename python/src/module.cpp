// The module _kospel: the interpreter's runs, checks and comparisons for the
// Python package, which gives them their Python shape (kospel/__init__.py).
// Every run is a Run of its own, made for the call and driven with the
// interpreter's lock let go, so two threads' runs share nothing.
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "check_process.h"
#include "commands/command_table.h"
#include "core/messages.h"
#include "diagnose/analysis.h"
#include "diff/answer_check.h"
#include "diff/judging_defaults.h"
#include "diff/requirements.h"
#include "draw/display.h"
#include "draw/draw_output.h"
#include "draw/gif_output.h"
#include "draw/gif_pace.h"
#include "draw/screen.h"
#include "draw/svg_output.h"
#include "driven_run.h"
#include "event_stream.h"
#include "frame/run_sequence.h"
#include "frame/source_loader.h"
#include "frame/source_place.h"
#include "frame/text_warnings.h"
#include "picture_files.h"
#include "trace/string_sink.h"
#include "trace/trace_output.h"

namespace py = pybind11;

namespace kospel::python {

namespace {

// The text's bytes, which the run reads with the lock let go: the bytes
// object stays referenced by the caller's frame all the while.
struct Text {
    const unsigned char* bytes;
    std::size_t size;
};

Text text_of(const py::bytes& source) {
    char* data = nullptr;
    Py_ssize_t length = 0;
    if (PyBytes_AsStringAndSize(source.ptr(), &data, &length) != 0) throw py::error_already_set();
    return Text{reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(length)};
}

// A message as Python text. A message quotes the program's tokens, which
// may hold bytes that are not UTF-8: each stands as U+FFFD.
py::object message_text(const std::string& message) {
    if (message.empty()) return py::none();
    PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(text);
}

// seed: -1 for the clock's; max_events: -1 for no limit.
DriveSettings settings_of(int seed, int64_t max_events) {
    DriveSettings settings;
    settings.fixed_seed = seed >= 0;
    settings.seed = static_cast<uint16_t>(seed >= 0 ? seed : 0);
    settings.limited = max_events >= 0;
    settings.max_events = static_cast<uint64_t>(max_events >= 0 ? max_events : 0);
    return settings;
}

// keys: -1 for a key at every WAIT, otherwise as many as the run took.
std::unique_ptr<KeySource> replayed_keys(int64_t keys) {
    if (keys < 0) return std::make_unique<EveryKey>();
    return std::make_unique<CountedKeys>(static_cast<uint64_t>(keys));
}

// What kospel.run keeps of a run: how it ended and its final screen.
struct RunRecord {
    Outcome outcome;
    std::vector<std::string> reports;
    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
};

std::unique_ptr<RunRecord> run_text(const py::bytes& source, int seed, int64_t max_events, const py::object& keys) {
    const Text text = text_of(source);
    const DriveSettings settings = settings_of(seed, max_events);
    std::unique_ptr<KeySource> key_source;
    if (keys.is_none()) key_source = std::make_unique<EveryKey>();
    else key_source = std::make_unique<IteratorKeys>(keys);
    auto record = std::make_unique<RunRecord>();
    HeadlessDisplay display;
    DrawOutput draw(*record->screen, display);
    DrivenOutput output({&draw}, settings);
    const auto run = make_run(output);
    Driver driver(*run, output, text.bytes, text.size, settings, *key_source);
    driver.run_through();
    driver.finish_outputs();
    record->outcome = driver.outcome();
    record->reports = output.reports();
    return record;
}

// The replays: the same text, seed, limit and keys as a run made before.
py::bytes trace_of(const py::bytes& source, int seed, int64_t max_events, int64_t keys) {
    const Text text = text_of(source);
    const DriveSettings settings = settings_of(seed, max_events);
    const auto key_source = replayed_keys(keys);
    StringSink buffer;
    const auto trace = std::make_unique<TraceOutput>(buffer, Delivery::Buffered);
    DrivenOutput output({trace.get()}, settings);
    const auto run = make_run(output);
    Driver driver(*run, output, text.bytes, text.size, settings, *key_source);
    driver.run_through();
    driver.finish_outputs();
    return py::bytes(buffer.text);
}

// The drawing events of the run shown, for an animation's pace: a run of its
// own, driven as the picture's will be.
uint64_t drawing_events(const Text& text, const DriveSettings& settings, int64_t keys) {
    const auto key_source = replayed_keys(keys);
    DrawingCount count;
    DrivenOutput output({&count}, settings);
    const auto run = make_run(output);
    Driver driver(*run, output, text.bytes, text.size, settings, *key_source);
    driver.run_through();
    return count.events();
}

// kind: "svg" or "gif". A run that ended before its end (an error, a limit)
// is finished all the same: its picture is the drawing up to there. A step
// of 0 or a delay below 0 is chosen by the drawing's length, as kospelgif
// chooses it; the SVG is titled kospel.kos, as the page's is.
py::bytes picture_of(const py::bytes& source, const std::string& kind, int seed, int64_t max_events, int64_t keys,
                     int step, int delay_ms, bool loop) {
    const Text text = text_of(source);
    const DriveSettings settings = settings_of(seed, max_events);
    const PictureFolder folder;
    const auto screen = std::make_unique<Screen>();
    std::unique_ptr<Output> picture;
    if (kind == "svg") {
        picture = std::make_unique<SvgOutput>(folder.path(), nullptr, "kospel.kos");
    } else if (kind == "gif") {
        GifSettings gif{step, delay_ms, loop};
        if (needs_pace(gif)) gif = paced_settings(gif, drawing_events(text, settings, keys));
        picture = std::make_unique<GifOutput>(*screen, folder.path(), nullptr, gif);
    } else {
        throw std::invalid_argument("a picture is \"svg\" or \"gif\"");
    }
    const auto key_source = replayed_keys(keys);
    DrivenOutput output({picture.get()}, settings);
    const auto run = make_run(output);
    Driver driver(*run, output, text.bytes, text.size, settings, *key_source);
    driver.run_through();
    // An output's own failure: the run's error was not the program's. A
    // drawing too large for an SVG is refused as kospelsvg refuses it,
    // rather than given as a picture cut off at its bound.
    const Outcome& ran = driver.outcome();
    if (ran.ending == Ending::Failed &&
        (ran.message.rfind("Cannot write image", 0) == 0 || ran.message == Messages::SvgTooLarge))
        throw std::runtime_error(ran.message);
    const std::string failed = driver.finish_outputs();
    if (!failed.empty()) throw std::runtime_error(failed);
    return py::bytes(folder.read());
}

py::bytes screen_pixels(const RunRecord& record) {
    return py::bytes(reinterpret_cast<const char*>(record.screen->pixels()), ScreenWidth * ScreenHeight);
}

py::list screen_palette(const RunRecord& record) {
    py::list palette;
    for (int i = 0; i < ScreenColours; ++i) {
        const Rgb rgb = record.screen->palette_rgb(i);
        palette.append(py::make_tuple(rgb.red, rgb.green, rgb.blue));
    }
    return palette;
}

// The loader's and prescan's error, or the openers never closed: (status,
// message, line, column, [(message, line, column)...], more warnings).
py::tuple check_source(const py::bytes& source) {
    const Text text = text_of(source);
    SilentOutput silent;
    const auto run = make_run(silent);
    RunEnd end;
    auto warnings = std::make_unique<TextWarnings>();
    {
        const py::gil_scoped_release unlocked;
        end = check_text(*run, text.bytes, text.size);
        if (end.status == 0) {
            const LoadedView loaded = loaded_text(*run);
            scan_text_warnings(loaded.text, loaded.length, *warnings);
        }
    }
    const auto place_of = [&](int index) {
        return source_place_of(text.bytes, text.size, source_offset_of(*run, index));
    };
    if (end.status != 0) {
        const SourcePlace place = place_of(end.where.start);
        return py::make_tuple(1, message_text(end.message != nullptr ? end.message : ""), place.line, place.column,
                              py::list(), false);
    }
    py::list found;
    for (int i = 0; i < warnings->count; ++i) {
        const TextWarning& warning = warnings->items[i];
        const SourcePlace place = place_of(warning.start);
        found.append(py::make_tuple(text_warning_message(warning.kind), place.line, place.column));
    }
    return py::make_tuple(0, py::none(), 0, 0, found, warnings->more);
}

// The diagnosis of a text as plain Python values, for kospel.check and the
// kernel's completion and inspection: a dict with "diagnostics" (each a
// dict of severity, code, message, begin, end, line, column, fixes and
// explanations), "budget_spent", "steps", "variables" [(name, value,
// begin, end)], "subroutines" [(name, begin, end, calls, summary)] and
// "drawing" (the whole run's summary). The ranges are byte offsets.
const char* severity_name(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Hint: return "hint";
    }
    return "error";
}

py::dict analysis_of(const py::bytes& source, uint64_t max_steps) {
    const Text text = text_of(source);
    AnalysisOptions options;
    options.max_steps = max_steps;
    Analysis analysis;
    {
        const py::gil_scoped_release unlocked;
        analysis = analyse_text(std::string_view(reinterpret_cast<const char*>(text.bytes), text.size), options);
    }
    // Messages and names quote the program's bytes, which may not be UTF-8.
    const auto decoded = [](const std::string& words) -> py::object {
        PyObject* made = PyUnicode_DecodeUTF8(words.data(), static_cast<Py_ssize_t>(words.size()), "replace");
        if (made == nullptr) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(made);
    };
    py::list diagnostics;
    for (const Diagnostic& d : analysis.diagnostics) {
        py::list fixes;
        for (const Fix& fix : d.fixes)
            fixes.append(py::make_tuple(decoded(fix.title), fix.range.begin, fix.range.end, decoded(fix.replacement)));
        py::list explanations;
        for (const Explanation& e : d.explanations) explanations.append(py::make_tuple(e.id, decoded(e.text)));
        py::dict item;
        item["severity"] = severity_name(d.severity);
        item["code"] = d.code;
        item["message"] = decoded(d.message);
        item["begin"] = d.range.begin;
        item["end"] = d.range.end;
        item["line"] = d.place.line;
        item["column"] = d.place.column;
        item["fixes"] = fixes;
        item["explanations"] = explanations;
        diagnostics.append(item);
    }
    py::list variables;
    for (const VariableFact& v : analysis.variables)
        variables.append(py::make_tuple(decoded(v.name), v.value, v.first_assigned.begin, v.first_assigned.end));
    py::list subroutines;
    for (const SubroutineFact& s : analysis.subroutines)
        subroutines.append(
            py::make_tuple(decoded(s.name), s.definition.begin, s.definition.end, s.calls, decoded(s.draws.text)));
    py::dict found;
    found["diagnostics"] = diagnostics;
    found["budget_spent"] = analysis.budget_spent;
    found["steps"] = analysis.steps;
    found["variables"] = variables;
    found["subroutines"] = subroutines;
    found["drawing"] = decoded(analysis.main_program.text);
    return found;
}

// kospeldiff's judging from its options' values; unknown words of require
// and forbid raise ValueError.
Uses rules_of(const std::vector<std::string>& words, const char* option) {
    Uses uses{};
    for (const std::string& word : words)
        if (!add_rule(word, CommandTable, uses))
            throw py::value_error(std::string(option) +
                                  " takes subroutine, loop, conditional or a command's name, not '" + word + "'");
    return uses;
}

std::tuple<std::string, std::string> compare_sources(const py::bytes& reference, const py::bytes& answer,
                                                     const std::string& name, const py::dict& options) {
    const Text expected = text_of(reference);
    const Text actual = text_of(answer);
    CheckerSettings settings{};
    Judging& judging = settings.judging;
    judging.max_group = options["max_group"].cast<int64_t>();
    judging.max_unmatched = options["max_unmatched"].cast<double>();
    judging.trace = options["trace"].cast<bool>();
    judging.timeout = options["timeout"].cast<double>();
    // kospeldiff's guard of the clock behind the limit of processor time.
    judging.wall_guard = 5 * judging.timeout + 5;
    judging.max_steps = options["max_steps"].cast<uint64_t>();
    judging.rules.required = rules_of(options["require"].cast<std::vector<std::string>>(), "require");
    judging.rules.forbidden = rules_of(options["forbid"].cast<std::vector<std::string>>(), "forbid");
    judging.commands = CommandTable;
    settings.tolerance = options["tolerance"].cast<int>();
    settings.seed = options["seed"].cast<uint16_t>();
    settings.jobs = 1;
    const AnswerCheck check =
        check_answer_apart(expected.bytes, expected.size, actual.bytes, actual.size, name.c_str(), settings);
    return {check.json, check.reference_problem};
}

// The commands in the table's order, each with its operands ('v' a
// variable's name, 'n' a number): what a front end completes and explains.
py::list command_rows() {
    py::list rows;
    for (int row = 0; row < CommandCount; ++row)
        rows.append(py::make_tuple(CommandTable[row].name, CommandTable[row].operands));
    return rows;
}

py::dict event_field_names() {
    py::dict kinds;
    for (int kind = 0; kind < EventKindCount; ++kind) {
        py::list names;
        for (const EventField* field = EventFields[kind]; field->name != nullptr; ++field) names.append(field->name);
        kinds[py::str(EventNames[kind])] = names;
    }
    return kinds;
}

}  // namespace

}  // namespace kospel::python

PYBIND11_MODULE(_kospel, module) {
    using namespace kospel::python;
    module.doc() = "The kospel interpreter's C++ core; use the kospel package, which wraps it.";
    module.attr("SCREEN_WIDTH") = kospel::ScreenWidth;
    module.attr("SCREEN_HEIGHT") = kospel::ScreenHeight;
    module.attr("MAX_TOLERANCE") = kospel::MaxTolerance;
    module.attr("PIXEL_COUNT") = kospel::ScreenWidth * kospel::ScreenHeight;
    module.attr("DEFAULT_MAX_STEPS") = kospel::DefaultMaxSteps;
    module.attr("DEFAULT_TOLERANCE") = kospel::DefaultTolerance;
    module.attr("DEFAULT_MAX_GROUP") = kospel::DefaultMaxGroup;
    module.attr("DEFAULT_MAX_UNMATCHED") = kospel::DefaultMaxUnmatched;
    module.attr("DEFAULT_TIMEOUT") = kospel::DefaultTimeout;
    module.attr("DEFAULT_SEED") = kospel::DefaultSeed;

    py::class_<RunRecord>(module, "RunRecord", "How a run ended, and its final screen.")
        .def_property_readonly("status", [](const RunRecord& r) { return r.outcome.status; })
        .def_property_readonly("message", [](const RunRecord& r) { return message_text(r.outcome.message); })
        .def_property_readonly("line", [](const RunRecord& r) { return r.outcome.line; })
        .def_property_readonly("column", [](const RunRecord& r) { return r.outcome.column; })
        .def_property_readonly("ending", [](const RunRecord& r) { return ending_name(r.outcome.ending); })
        .def_property_readonly("seed", [](const RunRecord& r) { return r.outcome.seed; })
        .def_property_readonly("keys", [](const RunRecord& r) { return r.outcome.keys; })
        .def_property_readonly("reports", [](const RunRecord& r) { return r.reports; })
        .def("pixels", &screen_pixels, "The screen's colour indices, row by row.")
        .def("palette", &screen_palette, "The 16 colours as (red, green, blue).")
        .def(
            "png",
            [](const RunRecord& r) {
                std::string bytes;
                {
                    const py::gil_scoped_release unlocked;
                    bytes = png_bytes(*r.screen);
                }
                return py::bytes(bytes);
            },
            "The screen as kospelpng writes it.");

    py::class_<EventStream>(module, "EventStream", "A run's events, read as they are made.")
        .def("__iter__", [](EventStream& s) -> EventStream& { return s; })
        .def("__next__", &EventStream::next)
        .def_property_readonly("done", &EventStream::done)
        .def_property_readonly("started", &EventStream::started)
        .def_property_readonly("given", &EventStream::given)
        .def_property_readonly("status", [](const EventStream& s) { return s.outcome().status; })
        .def_property_readonly("message", [](const EventStream& s) { return message_text(s.outcome().message); })
        .def_property_readonly("line", [](const EventStream& s) { return s.outcome().line; })
        .def_property_readonly("column", [](const EventStream& s) { return s.outcome().column; })
        .def_property_readonly("ending", [](const EventStream& s) { return ending_name(s.outcome().ending); })
        .def_property_readonly("seed", [](const EventStream& s) { return s.outcome().seed; });

    module.def("run", &run_text, py::arg("source"), py::arg("seed"), py::arg("max_events"), py::arg("keys"));
    module.def(
        "events",
        [](py::bytes source, int seed, int64_t max_events, const py::object& keys, py::object make_event,
           py::object make_turtle) {
            return std::make_unique<EventStream>(std::move(source), settings_of(seed, max_events), keys,
                                                 std::move(make_event), std::move(make_turtle));
        },
        py::arg("source"), py::arg("seed"), py::arg("max_events"), py::arg("keys"), py::arg("make_event"),
        py::arg("make_turtle"));
    module.def("trace", &trace_of, py::arg("source"), py::arg("seed"), py::arg("max_events"), py::arg("keys"));
    module.def("picture", &picture_of, py::arg("source"), py::arg("kind"), py::arg("seed"), py::arg("max_events"),
               py::arg("keys"), py::arg("step"), py::arg("delay"), py::arg("loop"));
    module.def("check", &check_source, py::arg("source"));
    module.def("analyse", &analysis_of, py::arg("source"), py::arg("max_steps"));
    module.def("compare", &compare_sources, py::arg("reference"), py::arg("answer"), py::arg("name"),
               py::arg("options"));
    module.def("event_fields", &event_field_names, "Each kind of event's field names, in order.");
    module.def("commands", &command_rows, "The commands as (name, operands), in the table's order.");
}
