// A run of one program: everything the interpreter knows and changes while it
// runs one text, in one object that every function of the core and every
// command is given, as an embeddable interpreter passes its state. Two runs
// live side by side in one process (the page, the Python package, tests).
// Fixed in size and made before its run, so nothing is allocated while it
// runs; making one touches only its small fields, and loading a text only as
// much of its tables as the text can reach, so a short program starts at once.
//
// A run is driven from outside: resume() runs it until it ends, stops at a
// WAIT, or has taken the steps it was given, and returns which; the driver
// answers the WAIT (a key, a frame shown) and resumes.
#pragma once

#include <cstdint>
#include <string>

#include "core/command_entry.h"
#include "core/events.h"
#include "core/fatal_error.h"
#include "core/limits.h"
#include "core/output.h"
#include "core/steps.h"
#include "core/values.h"

namespace kospel {

struct SubroutineEntry {
    char name[NameCapacity];  // as written in the definition
    int16_t start;            // index just behind the name in the definition
};

// The loaded text: comments out, white space runs reduced, and where each of
// its characters stood in the text as it was given.
struct LoadedText {
    char SourceBuffer[SourceCapacity + TokenBlock];  // the text, its terminator, room for a token's block behind
    int16_t last_index;                              // index of the text's last character; -1 when empty
    // The byte offset in the original text of each loaded character, and of
    // the end behind them; valid below origins_known (an error of the load
    // leaves the place it points at as the last one).
    int64_t origins[SourceCapacity + 1];
    int origins_known;
};

// Sine and cosine of the headings a turtle can have, -359 to 359, worked out
// by the turtle's commands the first time each is asked for.
constexpr int DegreeTableAngles = 2 * 359 + 1;
struct DegreeTable {
    double sine[DegreeTableAngles];
    double cosine[DegreeTableAngles];
    bool known[DegreeTableAngles];
};

// ORDER STOPS: how a run stopped when resume() returned, and the name tools
// outside C++ (the page's worker, through kospel_tables) know it by.
//   Finished     the text has run out: the program is done
//   Waiting      a WAIT: the driver answers it, then resumes
//   StepsSpent   the steps given are taken; resume goes on from here
//   Failed       an error ended the run: error tells which
#define KOSPEL_STOPS(STOP)         \
    STOP(Finished, "finished")     \
    STOP(Waiting, "waiting")       \
    STOP(StepsSpent, "stepsSpent") \
    STOP(Failed, "failed")

enum class Stop : uint8_t {
#define KOSPEL_STOP_ENUM(stop, name) stop,
    KOSPEL_STOPS(KOSPEL_STOP_ENUM)
#undef KOSPEL_STOP_ENUM
};

// The error that ended a run: its message (a fixed text, the run's
// MessageBuffer or its long_message) and where it was found.
struct RunError {
    const char* message;
    SourceSpan where;  // the token being read when the error was found, up to the read position
};

struct Run {
    // A run that gives its events to output and looks names up in the
    // command rows, which end with an entry of an empty name. Both must live
    // as long as the run. The output's kinds are read once, here.
    Run(Output& output, const CommandEntry* commands);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Where events go, and the command rows chained by the folded first
    // letter of their names, so a lookup compares only names that can match.
    Output* output;
    uint64_t output_kinds;  // the output's kinds, as Output::kinds()
    bool output_places;     // the output takes places, as Output::takes_places()
    const CommandEntry* commands;
    int command_count;                  // rows before the terminator
    uint8_t first_row[256];             // first row for each folded first byte; command_count for none
    uint8_t next_row[MaxCommands + 1];  // next row with the same first letter

    // Reading.
    Reading reading;                  // where the reader stands (core/steps.h)
    int16_t command_index;            // CommandTable row of the last find_command; 0 at the start
    char TokenBuffer[TokenCapacity];  // the token just read, for lookups and messages
    uint64_t tokens_left;             // reads until the token budget stops the run; never 0 unless set

    // The language's state.
    char VariableNames[MaxVariables][NameCapacity];  // as written in the ASSIGN that created each
    int16_t variable_count;                          // VariableTable entries in use
    SubroutineEntry SubroutineTable[MaxSubroutines];
    int16_t subroutine_count;         // entries recorded by the prescan
    int16_t call_depth;               // calls active; next free CallStack slot
    int16_t CallStack[MaxCallDepth];  // return positions, just behind each call's name
    // Loop headers evaluated; wide enough never to come round to 0, so a
    // long-running loop never looks like a "}" with no loop before it.
    uint64_t loop_count;
    TurtleState turtle;     // the pen
    Value drawing_colour;   // last FG remainder; 15 at the start
    uint16_t seed;          // RAND's seed, taken at the load
    uint32_t random_state;  // the generator's state
    // Every operand's value by its slot: the variables' at their
    // VariableTable entries, and each number of the text at ValueSlots'
    // second part, by the index of its token (see core/steps.h).
    Value values[ValueSlotCount];

    // Stopping and ending.
    uint64_t steps_taken;                 // steps run since the start, as resume() counts them
    bool waiting;                         // stopped at a WAIT: its end is reported when the run resumes
    bool ended;                           // finished or failed: resume does nothing more
    Stop last_stop;                       // what the latest resume returned
    RunError error;                       // when last_stop is Failed
    char MessageBuffer[MessageCapacity];  // a message quoting a token, formatted before fatal_error
    std::string long_message;             // a message quoting text of any length (a file's name)

    DegreeTable degrees;
    LoadedText text;
    StepTable steps;  // what each place of the text decoded to (core/steps.h)
};

// Puts the run back to the start of a run, to be started with a new text;
// its output and commands stay.
void reset_run(Run& run);

// The value of a command's n-th number operand (0 or 1), now.
inline Value number(const Run& run, const Operands& operands, int n) { return run.values[operands.slots[n]]; }

// The value of a variable, and its name as stored.
inline Value& variable_value(Run& run, int entry) { return run.values[entry]; }
inline const char* variable_name(const Run& run, int entry) { return run.VariableNames[entry]; }

// Whether the run's output takes events of the kind: where it does not, a
// command need not even work out the event's fields.
inline bool takes(const Run& run, EventKind kind) { return (run.output_kinds & kind_bit(kind)) != 0; }

// Gives the event to the run's output, with the text of the action being
// run and the turtle as it is now if the output takes places.
void give_event(Run& run, Event& event);

// The event of these fields made and given; kept out of the commands' code,
// whose events most outputs do not take.
template <class Fields>
[[gnu::noinline]] void make_and_give(Run& run, const Fields& fields) {
    Event event = event_of(fields);
    give_event(run, event);
}

// Gives the event of these fields to the run's output, if it takes the kind.
// A command changes the turtle before it emits, so that the event shows
// where its command left it.
template <class Fields>
inline void emit(Run& run, const Fields& fields) {
    if (takes(run, Fields::kind)) make_and_give(run, fields);
}

// The text has just been loaded into the SourceBuffer, this many characters
// of it: ends it, starts reading at its beginning and forgets anything
// decoded from a text before.
void take_loaded_text(Run& run, int length);

// Every place of the loaded text is read token by token the next time it
// runs, as after the load.
void forget_decoded_steps(Run& run);

// Runs the program on from where it stopped for at most steps steps (one a
// command, a call, a return, a loop's brace or a conditional's token), until
// it ends, fails, or stops at a WAIT. After Finished or Failed it does
// nothing and returns the same. Every step it takes is counted in
// steps_taken: a WAIT's at its stop, the end of a WAIT's when the run goes
// on; the text running out is no step, and neither is a step that fails.
Stop resume(Run& run, uint64_t steps);

// Steps enough for any run: resume until the run stops by itself.
constexpr uint64_t AllSteps = UINT64_MAX;

// Resumes the run, every WAIT answered at once (a run nobody watches, or one
// replayed), until it has taken step steps since its start or has ended;
// AllSteps runs it to its end.
void run_to_step(Run& run, uint64_t step);

// Gives the run's events to another output from the next step on (a driver
// that watches some stretches of a run more closely than others); it must
// live as long as the run.
void set_output(Run& run, Output& output);

// Ends the run with the error: resume() then does nothing more and returns
// Failed. An error an output raised (OutputPlace) is placed at the token
// being read.
void fail_run(Run& run, const FatalError& error);

// Reads that end the run with TokenBudgetMessage, counted from the next read;
// 0 sets no limit. For harnesses that cannot wait for a program that loops
// for ever or passes over long texts again and again (a fuzzer).
void set_token_budget(Run& run, uint64_t tokens);

// The message of a run stopped by its token budget. Programs never see it.
constexpr const char* TokenBudgetMessage = "Action limit reached";

}  // namespace kospel
