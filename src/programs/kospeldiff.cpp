// kospeldiff: a checker for teachers. `kospeldiff EXPECTED ACTUAL...` runs the
// reference program and every actual program without a window and says of
// each whether it draws the same scenes (within a tolerance), optionally
// whether it writes the same trace or is written as asked, and how it ended.
// The work is in diff/; here is the command line.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "commands/command_table.h"
#include "diff/check_run.h"
#include "diff/checker.h"
#include "diff/intake.h"
#include "diff/judging_defaults.h"
#include "diff/requirements.h"
#include "diff/result_stream.h"
#include "diff/rubric_file.h"
#include "platform/descriptor_writer.h"
#include "platform/standard_descriptors.h"
#include "programs/command_line.h"

namespace kospel {
namespace {

// CommandLine gives back an option's position in Options, and the switch in run reads that
// position as one of these values. An option added to only one of the two would make those after
// it act as their neighbours. OptionCount stays last, since it sizes the table.
enum Option {
    Tolerance,
    MaxGroup,
    MaxUnmatched,
    Require,
    Forbid,
    Trace,
    HideReference,
    Diff,
    Report,
    Csv,
    Gradescope,
    Moodle,
    Canvas,
    CsvBom,
    Points,
    Rubric,
    Seed,
    Timeout,
    MaxSteps,
    Jobs,
    Json,
    OptionCount,
};

// ORDER Option: the table's rows are the options of the enum, in its order.
constexpr ProgramOption Options[OptionCount] = {
    {"tolerance", "T", "pixels ink may lie off its match (default 1)"},
    {"max-group", "N",
     "pixels the largest group of unmatched ones may have and\n"
     "still pass (default 4)"},
    {"max-unmatched", "P",
     "percent of drawn pixels left unmatched that still passes\n"
     "(default 100)"},
    {"require", "WHAT",
     "the program must use WHAT: subroutine, loop,\n"
     "conditional or a command's name (may be repeated)"},
    {"forbid", "WHAT", "the program must not use WHAT"},
    {"trace", nullptr, "also compare the traces; report the first differing step"},
    {"hide-reference", nullptr, "show nothing of the reference in anything written"},
    {"diff", "IMAGE",
     "write a PNG of the differences of a program that fails;\n"
     "with several programs, IMAGE with each one's name added"},
    {"report", "DIR",
     "write DIR/index.html: every program's picture, its\n"
     "differences and its reason, failures first"},
    {"csv", "FILE",
     "write learner, file, result, score, reason, name, id and\n"
     "each item's points as CSV, a row a learner"},
    {"gradescope", "FILE",
     "write the Gradescope autograder's results.json, all that\n"
     "is given taken as one learner's submission"},
    {"moodle", "FILE", "write the grades as Moodle's grading worksheet to upload"},
    {"canvas", "FILE", "write the grades as a CSV file for Canvas's gradebook"},
    {"csv-bom", nullptr, "begin the CSV file with a byte-order mark, for spreadsheets"},
    {"points", "P",
     "what a program's mark is out of, in the CSV, there and in\n"
     "the course systems' files (default 1)"},
    {"rubric", "FILE",
     "mark by the items of the TOML file FILE, each with its\n"
     "points, instead of a point a scene, the shapes, the\n"
     "colours, each rule and the trace"},
    {"seed", "N", "seed RAND with N, 0 to 65535, in every run (default 1)"},
    {"timeout", "S", "seconds of processor time a run may take (default 10)"},
    {"max-steps", "K", "steps a run may take, 0 for no limit (default 2000000)"},
    {"jobs", "N", "programs checked at once (default: one a processor)"},
    {"json", nullptr, "one JSON object a line instead (fields: man kospeldiff)"},
};

constexpr ProgramHelp Help{"kospeldiff",
                           "[OPTION]... EXPECTED ACTUAL...",
                           "Runs the reference program EXPECTED and each ACTUAL program without a window\n"
                           "(WAIT goes on at once) and compares what they show at each WAIT and at the\n"
                           "end, colour by colour: ink is matched by ink of the same colour within the\n"
                           "tolerance, so lines may be drawn in any order and direction. An ACTUAL that\n"
                           "is a folder stands for its .kos files and its learners' subfolders. One line\n"
                           "a program: pass, or fail and why; then a line that sums up.",
                           Options,
                           OptionCount,
                           "Exit status: 0 when every program passes, 1 when any fails, 2 for a usage\n"
                           "error, a reference that cannot be read or run, or results that could not\n"
                           "be written.\n"};

static_assert(CommandCount <= CommandBits, "a bit for each command's rule");

// Each worker holds a pipe open in the checker: well below the usual limit
// of 1024 open files.
constexpr int MaxJobs = 256;

// Hides the function of the same name in kospel, hence the qualified call, and ends the process
// with its status. The number readers and the checks in run rely on its not returning: they go on
// as if the value were good. std::exit does not destroy the callers' local objects.
[[noreturn]] void usage_error(const std::string& message) { std::exit(kospel::usage_error(Help, message)); }

// Accepts text only if strtoll used all of it: "12x" stops at the x and is refused. An empty text
// has to be tested by itself, since it gives 0 with end at the terminator, just as a good number
// does. Both bounds are allowed values.
long long whole_number(const std::string& option, const std::string& text, long long low, long long high) {
    // strtoll sets errno on overflow but does not clear it on success, so an error left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        usage_error(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                    ", not '" + text + "'");
    }
    return value;
}

// strtod also reads "inf" and "nan". The test for a finite value is what stops nan, which is
// neither below low nor above high; a number too large for a double becomes infinite and is
// stopped there too. The bounds are cast for the message, which then says 100 and not 100.000000,
// so they should be whole numbers.
double decimal_number(const std::string& option, const std::string& text, double low, double high) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
        usage_error(option + " takes a number from " + std::to_string(static_cast<long long>(low)) + " to " +
                    std::to_string(static_cast<long long>(high)) + ", not '" + text + "'");
    }
    return value;
}

bool is_folder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one. A path that cannot be
    // examined is no folder here, and run goes on with it as a file.
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A rule's words, one or several joined by commas.
void add_rules(const char* option, const std::string& words, Uses& into) {
    // For "loop,WAIT" the first comma is at 4, which gives "loop" and start 5; no other is found,
    // so the word runs to the size, 9, and start becomes 10, which ends the loop. With <= an empty
    // value, or the nothing after a last comma, still reaches add_rule as an empty word instead of
    // being dropped.
    std::size_t start = 0;
    while (start <= words.size()) {
        const std::size_t comma = std::min(words.find(',', start), words.size());
        const std::string word = words.substr(start, comma - start);
        if (!add_rule(word, CommandTable, into))
            usage_error(std::string(option) + " takes subroutine, loop, conditional or a command's name, not '" + word +
                        "'");
        start = comma + 1;
    }
}

// Works in a fixed order: defaults, then the options over them, then the rubric's demands, then
// what follows from the final settings, and last the operands. Wrong usage ends the process
// through usage_error; a rubric or folder that cannot be used returns CannotCheck before any
// program is handed to check_programs.
int run(int argc, char** argv) {
    CheckerSettings settings{};
    Judging& judging = settings.judging;
    judging = default_judging(CommandTable);
    settings.tolerance = DefaultTolerance;
    settings.seed = DefaultSeed;
    settings.points = 1;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell the number of processors, and one job is used then. The
    // cap keeps the default within what --jobs itself accepts.
    settings.jobs = processors > 0 ? static_cast<int>(std::min<long>(processors, MaxJobs)) : 1;

    CommandLine line;
    int status = 0;
    if (!line.read(argc, argv, Help, &status)) return status;
    // Options are applied in the order given, so a repeated one replaces the earlier value: --seed
    // 1 --seed 7 leaves 7. --require and --forbid add to their rules instead.
    for (const GivenOption& given : line.options()) {
        const std::string name = std::string("--") + Options[given.index].name;
        // An option without a value carries a null pointer, from which a std::string must not be
        // made.
        const std::string value = given.value != nullptr ? given.value : "";
        switch (given.index) {
        case Tolerance: settings.tolerance = static_cast<int>(whole_number(name, value, 0, MaxTolerance)); break;
        case MaxGroup: judging.max_group = whole_number(name, value, 0, PixelCount); break;
        case MaxUnmatched: judging.max_unmatched = decimal_number(name, value, 0, 100); break;
        case Require: add_rules("--require", value, judging.rules.required); break;
        case Forbid: add_rules("--forbid", value, judging.rules.forbidden); break;
        case Trace: judging.trace = true; break;
        case HideReference: judging.hide_reference = true; break;
        // A value can be empty, as in --diff=, and getopt_long lets it through. Such names are
        // refused here and below because an empty string in the settings stands for an option not
        // given, as the later tests of rubric and gradescope show.
        case Diff:
            settings.diff_image = value;
            if (value.empty()) usage_error("--diff needs an image file name");
            break;
        case Report:
            settings.report = value;
            if (value.empty()) usage_error("--report needs a folder's name");
            break;
        case Csv:
            settings.csv = value;
            if (value.empty()) usage_error("--csv needs a file name");
            break;
        case Gradescope:
            settings.gradescope = value;
            if (value.empty()) usage_error("--gradescope needs a file name");
            break;
        case Moodle:
            settings.moodle = value;
            if (value.empty()) usage_error("--moodle needs a file name");
            break;
        case Canvas:
            settings.canvas = value;
            if (value.empty()) usage_error("--canvas needs a file name");
            break;
        case CsvBom: settings.csv_bom = true; break;
        case Points: settings.points = decimal_number(name, value, 0, 1000000); break;
        case Rubric:
            settings.rubric = value;
            if (value.empty()) usage_error("--rubric needs a file name");
            break;
        // The upper bound is the largest uint16_t, so the cast loses nothing.
        case Seed: settings.seed = static_cast<uint16_t>(whole_number(name, value, 0, 65535)); break;
        case Timeout:
            judging.timeout = decimal_number(name, value, 0, 86400);
            // decimal_number lets its lower bound through, so 0 has to be refused separately.
            if (judging.timeout <= 0) usage_error("--timeout takes a number of seconds above 0");
            break;
        // Here 0 is a real choice, no limit, and not an error. The upper bound still fits a signed
        // long long, so the cast to unsigned keeps the value.
        case MaxSteps: judging.max_steps = static_cast<uint64_t>(whole_number(name, value, 0, 1LL << 62)); break;
        case Jobs: settings.jobs = static_cast<int>(whole_number(name, value, 1, MaxJobs)); break;
        case Json: settings.json = true; break;
        default: break;
        }
    }
    // Derived only after the loop, when the timeout is final; a later change to the timeout would
    // have to compute it again.
    judging.wall_guard = wall_guard_for(judging.timeout);
    // Read once all options are known, so it makes no difference where --rubric stands among them.
    if (!settings.rubric.empty()) {
        RubricProblem problem{};
        if (!read_rubric(settings.rubric, CommandTable, settings.items, &problem)) {
            // A line number of 0 or less means that the problem belongs to no line, and the
            // message then names the file alone.
            tell("the rubric " + settings.rubric + (problem.line > 0 ? ", line " + std::to_string(problem.line) : "") +
                 ": " + problem.text);
            return CannotCheck;
        }
        // What the rubric asks of the program or its trace is judged as the
        // options ask it, so that a result never passes what an item fails.
        for (const Item& item : settings.items) {
            // For an item that is neither Require nor Forbid this refers to the forbidden rules
            // too, but it is written through only under the test below.
            Uses& rules = item.kind == ItemKind::Require ? judging.rules.required : judging.rules.forbidden;
            if (item.kind == ItemKind::Require || item.kind == ItemKind::Forbid) {
                // The bits are added to those already there, so rules given as options stay in
                // force beside the rubric's.
                rules.features |= item.rule.features;
                rules.commands |= item.rule.commands;
            }
            if (item.kind == ItemKind::Trace) judging.trace = true;
        }
    }
    // Without a rubric shapes are judged; with one, only if its items call for it. This has to
    // follow the reading of the items.
    judging.shapes = settings.items.empty() || needs_shapes(settings.items);
    // A rule required and forbidden at once fails every program, whether the options or the rubric ask for it.
    const Uses both{judging.rules.required.features & judging.rules.forbidden.features,
                    judging.rules.required.commands & judging.rules.forbidden.commands};
    // The intersection holds just what the two sides share: requiring loop and forbidding
    // loop,WAIT names loop alone in the message.
    if (both.features != 0 || both.commands != 0)
        usage_error("--require and --forbid name the same thing: " + uses_text(both, CommandTable));
    std::vector<std::string> operands;
    operands.reserve(static_cast<std::size_t>(line.operand_count()));
    for (int i = 0; i < line.operand_count(); ++i) operands.emplace_back(line.operand(i));
    // The first operand is the reference and the rest are the programs to check, so at least two
    // are needed; the message tells which is lacking.
    if (operands.size() < 2) usage_error(operands.empty() ? "no programs named" : "no actual program named");
    const std::string reference = operands[0];
    if (is_folder(reference)) usage_error("the reference " + reference + " is a folder");
    Intake intake;
    for (std::size_t i = 1; i < operands.size(); ++i) {
        // The count before each operand shows whether that operand added anything. A folder that
        // yields no program ends the whole check, even when other operands gave some.
        const std::size_t before = intake.programs.size();
        std::string reason;
        if (!take_operand(operands[i], reference, intake, &reason)) {
            tell("cannot read the folder " + operands[i] + ": " + reason);
            return CannotCheck;
        }
        if (intake.programs.size() == before) {
            // The intake is shared by all operands, so this lists what was skipped in earlier ones
            // as well as in the folder at fault.
            for (const Skipped& skipped : intake.skipped) tell("skipped " + skipped.path + ": " + skipped.reason);
            tell("the folder " + operands[i] + " holds no .kos files");
            // The results file is still written when it was asked for, though the checker itself
            // is never reached.
            if (!settings.gradescope.empty()) write_empty_gradescope(settings, reference, intake);
            return CannotCheck;
        }
    }
    // Names can clash between operands, so this waits until the last one has been taken, and comes
    // before check_programs uses the intake.
    make_names_unique(intake);
    return check_programs(settings, reference, intake);
}

}  // namespace
}  // namespace kospel

int main(int argc, char** argv) {
    // Comes before the command line is read, since reading it can already write to standard output
    // or standard error.
    kospel::open_closed_standard_descriptors();
    return kospel::run(argc, argv);
}
