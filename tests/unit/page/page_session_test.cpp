// The page's run, built natively: whatever step it is moved to on its
// timeline (forward, back, from its end, across keyframes and after they
// have been thinned out), it stands there as a fresh run of the same text
// and seed resumed to that step stands: the same screen, turtle, variables
// and call stack, and the same trace up to there, whole or its last lines.
// Step back goes to the latest step before that made an event; what the last
// step changed is what differs from the fresh run one step earlier; a
// breakpoint stops the run before an action on its line, once each time the
// run comes to the line.
#include "page_session.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fan_output.h"

using namespace kospel;

namespace {

constexpr uint16_t Seed = 4321;

// A fresh run of the text resumed to a step, every WAIT answered at once:
// what the session must show there.
struct Truth {
    Truth(const std::string& program, uint64_t step, bool to_end) : text(program) {
        RunOptions options;
        options.fixed_seed = true;
        options.seed = Seed;
        start_run(*run, memory_source(reinterpret_cast<const unsigned char*>(text.data()), text.size()), options);
        while (run->steps_taken < step && !run->ended) resume(*run, step - run->steps_taken);
        if (to_end)
            while (!run->ended) resume(*run, AllSteps);
        trace.flush();
    }
    std::string text;
    StringSink sink;
    TraceOutput trace{sink, Delivery::Buffered};
    Screen screen;
    ScreenOutput draw{screen, DrawingKinds};
    FanOutput both{&trace, &draw};
    std::unique_ptr<Run> run = make_run(both);
};

std::string variables_of(const Run& run) {
    std::string out;
    for (int i = 0; i < run.variable_count; ++i)
        out += std::string(variable_name(run, i)) + "=" + std::to_string(run.values[i]) + " ";
    return out;
}

std::string calls_of(const Run& run) {
    std::string out;
    for (int i = 0; i < run.call_depth; ++i) out += std::to_string(run.CallStack[i]) + " ";
    return out;
}

// The last lines of a trace, each beginning with its line break.
std::string last_lines(const std::string& trace, std::size_t lines) {
    std::size_t cut = trace.size();
    for (std::size_t kept = 0; kept < lines && cut > 0; ++kept) {
        const std::size_t at = trace.rfind('\n', cut - 1);
        cut = at == std::string::npos ? 0 : at;
    }
    return trace.substr(cut);
}

struct Session {
    explicit Session(const std::string& program) : text(program) {
        session->start(reinterpret_cast<const unsigned char*>(text.data()), text.size(), Seed);
    }
    // Runs to the end at full speed, as the page does, every WAIT answered.
    void run_out() {
        PageStop stop = PageStop::StepsSpent;
        while (stop != PageStop::Finished && stop != PageStop::Failed) stop = session->advance(20000, false, false);
    }
    std::string text;
    std::unique_ptr<PageSession> session = std::make_unique<PageSession>();
};

void expect_at(PageSession& session, const std::string& program, uint64_t step) {
    const bool at_end = step == session.horizon() && session.ended_at_horizon();
    Truth truth(program, step, at_end);
    const kospel::Run& run = session.run();
    SCOPED_TRACE("at step " + std::to_string(step));
    ASSERT_EQ(run.steps_taken, truth.run->steps_taken);
    EXPECT_EQ(run.ended, truth.run->ended);
    EXPECT_EQ(std::memcmp(session.screen().pixels(), truth.screen.pixels(), ScreenWidth * ScreenHeight), 0);
    EXPECT_EQ(session.screen().palette_entry(0), truth.screen.palette_entry(0));
    EXPECT_EQ(run.turtle.x, truth.run->turtle.x);
    EXPECT_EQ(run.turtle.y, truth.run->turtle.y);
    EXPECT_EQ(run.turtle.heading, truth.run->turtle.heading);
    EXPECT_EQ(variables_of(run), variables_of(*truth.run));
    EXPECT_EQ(calls_of(run), calls_of(*truth.run));
    const TracePart whole = session.trace(SIZE_MAX, SIZE_MAX, 0);
    EXPECT_TRUE(whole.from_start);
    EXPECT_EQ(whole.text, truth.sink.text);
    const TracePart tail = session.trace(40, SIZE_MAX, 0);
    EXPECT_EQ(tail.text, last_lines(truth.sink.text, 40));
    EXPECT_EQ(tail.from_start, tail.text == truth.sink.text);
}

// Programs with loops, calls, RAND, WAITs, variables made late and an error
// at the end; and one long enough for its keyframes to be thinned out.
const char* const Programs[] = {
    ": SQ ASSIGN I 0 { I < 4 ? FORWARD 20 TURN 90 ADD I 1 } ; ASSIGN R 0\n"
    "ASSIGN K 0 { K < 30000 ? RAND R 360 TURN R SQ ( K = 7 ? ASSIGN LATE K WAIT ! ) ADD K 1 }\n"
    "FG 3 CIRCLE 40 BG 2 GETX LATE",
    "ASSIGN B 0 { B < 8 ? ASSIGN A 0 { A < 30000 ? ADD A 1 ( A > 29000 ? FORWARD 1 TURN 1 ! ADD A 0 ) } ADD B 1 }\n"
    "DIV A 0",
};

TEST(PageSession, EveryStepMovedToIsTheStepOfAFreshRun) {
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        Session s(program);
        s.run_out();
        PageSession& session = *s.session;
        const uint64_t end = session.horizon();
        ASSERT_GT(end, 3 * Timeline::FirstSpacing);
        // Back from the end, forward again, around keyframes, and the end.
        const uint64_t spacing = Timeline::FirstSpacing;
        for (const uint64_t step : {end - 1, uint64_t{0}, uint64_t{1}, spacing - 1, spacing, spacing + 1, end / 2,
                                    end / 2 - 1, 2 * spacing + 17, end, uint64_t{5}, end}) {
            session.seek(step);
            expect_at(session, program, std::min(step, end));
        }
    }
}

TEST(PageSession, ALongRunKeepsFewKeyframesAndReachesEveryPart) {
    // About seven million steps: the keyframes are thinned out once.
    const std::string program =
        "ASSIGN J 0 { J < 60 ? ( J = 30 ? FG 4 ! ) ASSIGN I 0 { I < 30000 ? ADD I 1 FORWARD 1 } ADD J 1 }";
    Session s(program);
    s.run_out();
    PageSession& session = *s.session;
    ASSERT_GT(session.horizon(), static_cast<uint64_t>(Timeline::MaxKeyframes) * Timeline::FirstSpacing);
    for (const uint64_t step : {session.horizon() - 3, uint64_t{123456}, session.horizon() / 3, uint64_t{0}}) {
        session.seek(step);
        expect_at(session, program, step);
    }
}

// Each step of a run that made an event, counted by a run resumed a step at
// a time.
std::vector<uint64_t> event_steps(const std::string& program, uint64_t up_to) {
    struct Counting : Output {
        uint64_t events = 0;
        void take(const Event&) override { ++events; }
    } counting;
    auto run = make_run(counting);
    RunOptions options;
    options.fixed_seed = true;
    options.seed = Seed;
    start_run(*run, memory_source(reinterpret_cast<const unsigned char*>(program.data()), program.size()), options);
    std::vector<uint64_t> steps;
    while (run->steps_taken < up_to && !run->ended) {
        const uint64_t before = counting.events;
        resume(*run, 1);
        if (counting.events != before) steps.push_back(run->steps_taken);
    }
    return steps;
}

TEST(PageSession, StepBackGoesToTheLatestStepBeforeThatMadeAnEvent) {
    // Conditions and closing parentheses make no event; a loop's end makes one.
    const std::string program =
        "ASSIGN I 0 ASSIGN J 0 { I < 25000 ? ADD I 1 ( I > 3 ? ( J = 0 ? ! ) ! ) ( I = 24990 ? WAIT ! ) }";
    Session s(program);
    s.run_out();
    PageSession& session = *s.session;
    ASSERT_GT(session.horizon(), 2 * Timeline::FirstSpacing);
    const std::vector<uint64_t> events = event_steps(program, session.horizon());
    for (const uint64_t from :
         {session.horizon(), uint64_t{99990}, Timeline::FirstSpacing + 1, uint64_t{7}, uint64_t{1}}) {
        session.seek(from);
        const auto before = std::lower_bound(events.begin(), events.end(), from);
        const uint64_t expected = before == events.begin() ? 0 : *(before - 1);
        EXPECT_EQ(session.previous_event_step(), expected) << "from step " << from;
    }
}

TEST(PageSession, TheLastStepsChangesAreTheDifferencesFromTheStepBefore) {
    const std::string program = "ASSIGN A 5 ASSIGN B 7 { A < 30000 ? ADD A 1 ( A = 29000 ? ASSIGN C 1 ! ) ASSIGN B 7 }";
    Session s(program);
    s.run_out();
    PageSession& session = *s.session;
    ASSERT_GT(session.horizon(), Timeline::FirstSpacing);
    for (const uint64_t step :
         {uint64_t{1}, uint64_t{2}, uint64_t{5}, uint64_t{6}, session.horizon() - 40, session.horizon()}) {
        session.seek(step);
        Truth before(program, step - 1, false);
        const kospel::Run& run = session.run();
        const uint8_t* changed = session.variables_changed();
        for (int i = 0; i < run.variable_count; ++i) {
            const uint8_t expected = i >= before.run->variable_count          ? 2
                                     : run.values[i] != before.run->values[i] ? 1
                                                                              : 0;
            EXPECT_EQ(changed[i], expected) << "variable " << variable_name(run, i) << " at step " << step;
        }
    }
    // Watched a step at a time, as the page steps, the same.
    Session watched(program);
    for (int i = 0; i < 12; ++i) watched.session->advance(1000, true, false);
    Truth before(program, watched.session->run().steps_taken - 1, false);
    const uint8_t* changed = watched.session->variables_changed();
    for (int i = 0; i < watched.session->run().variable_count; ++i)
        EXPECT_EQ(changed[i] != 0,
                  watched.session->run().values[i] != before.run->values[i] || i >= before.run->variable_count);
}

// The loaded text's indices of the line given (from 1) as breakpoints.
void break_on_line(PageSession& session, int line) {
    const kospel::Run& run = session.run();
    const LoadedView text = loaded_text(run);
    int at = 1;
    for (int i = 0; i < text.length; ++i) {
        if (at == line) session.set_breakpoint(i, line);
        if (text.text[i] == '\n') ++at;
    }
}

TEST(PageSession, ABreakpointStopsBeforeItsLineEachTimeTheRunComesToIt) {
    struct Case {
        const char* program;
        int line;
        int stops;  // times the run stops before it ends
    };
    const Case cases[] = {
        // A line of three commands: once.
        {"FORWARD 1\nTURN 2 FORWARD 3 TURN 4\nCLS", 2, 1},
        // A loop's body on a line of its own: once a turn.
        {"ASSIGN I 0\n{ I < 5 ?\n  ADD I 1 FORWARD 2\n}", 3, 5},
        // A whole loop on the breakpoint's line: before its header, each turn and the last.
        {"ASSIGN I 0\n{ I < 3 ? ADD I 1 }", 2, 4},
        // A subroutine's body, at each call.
        {": S\n  FORWARD 1 ;\nS S S", 2, 3},
        // The first line: before the first action.
        {"FORWARD 1 TURN 1\nFORWARD 2", 1, 1},
        // A line never run.
        {"ASSIGN I 0\n( I = 1 ?\n  FORWARD 1\n! )\nTURN 2", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Session s(c.program);
        PageSession& session = *s.session;
        break_on_line(session, c.line);
        int stops = 0;
        bool free = false;
        for (;;) {
            const PageStop stop = session.advance(1000, false, free);
            free = stop == PageStop::AtBreakpoint;
            if (stop == PageStop::Finished || stop == PageStop::Failed) break;
            if (stop != PageStop::AtBreakpoint) continue;
            ++stops;
            ASSERT_LE(stops, 10);
            // Before an action on the line.
            const int next = session.next_action_start();
            const LoadedView text = loaded_text(session.run());
            EXPECT_EQ(1 + std::count(text.text, text.text + next, '\n'), c.line);
        }
        EXPECT_EQ(stops, c.stops);
        // The same run as without breakpoints.
        Truth truth(c.program, session.horizon(), true);
        EXPECT_EQ(session.trace(SIZE_MAX, SIZE_MAX, 0).text, truth.sink.text);
    }
}

}  // namespace
