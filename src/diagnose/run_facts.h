// What a run of a program did, gathered from its events as they come: what
// each subroutine's calls and the whole run drew and where the turtle stood
// after them, where each variable was first assigned and when its value last
// changed, and where a count first wrapped past the ends of the values. The
// diagnostics read it after the run; it allocates nothing while the run goes.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "core/limits.h"
#include "core/output.h"
#include "core/run.h"

namespace kospel {

// What an event draws: nothing, a line (only with the pen down), or a figure.
enum class Drawn : uint8_t { Nothing, Line, Circle, Arc, Ellipse };

// What the event of this kind drew, with its fields.
Drawn drawn_by(const Event& event);

struct DrawnCounts {
    int lines;
    int circles;
    int arcs;
    int ellipses;
};

struct SubroutineCalls {
    DrawnCounts drawn;  // by all its calls, nested calls' drawing included
    int calls;
    bool returned;    // a call has returned: end holds where
    TurtleState end;  // the turtle where its latest call returned
};

struct VariableHistory {
    bool assigned;        // an ASSIGN has given it a value
    SourceSpan first;     // that ASSIGN
    Value value;          // its value after the latest event that set it
    uint64_t changed_at;  // loop headers run when its value last changed
};

// A count whose ADD, SUB or MUL went past the ends of the values.
struct Wrap {
    bool happened;
    int variable;      // its entry
    SourceSpan where;  // the command
    Value value;       // what it wrapped to
    bool upward;       // past 32767 rather than below -32768
};

class RunFacts final : public Output {
public:
    RunFacts();

    // The run whose events come: its variables' and subroutines' names are
    // the ones the events point at, which tells each event's entry.
    void watch(const Run& run) { run_ = &run; }

    void take(const Event& event) override;
    // The run's reports of maths go nowhere: a diagnosis writes nothing.
    void report_maths(MathsReport) override {}

    const DrawnCounts& drawn() const { return drawn_; }
    const SubroutineCalls& calls(int subroutine) const { return calls_[subroutine]; }
    const VariableHistory& history(int variable) const { return history_[variable]; }
    const Wrap& first_wrap() const { return wrap_; }
    uint64_t loop_headers() const { return loop_headers_; }
    // Whether the run evaluated the header of the loop whose `{` stands at
    // this index of the loaded text.
    bool loop_reached(int index) const {
        return index >= 0 && index < static_cast<int>(SourceCapacity) && loops_.test(static_cast<std::size_t>(index));
    }

private:
    int variable_of(const char* name) const;
    int subroutine_of(const char* name) const;
    void count(DrawnCounts& counts, Drawn drawn) const;
    void variable_set(const Event& event, const char* name, Value value);
    void combined(const Event& event, const char* name, Value value, int64_t exact);

    const Run* run_ = nullptr;

    DrawnCounts drawn_{};
    SubroutineCalls calls_[MaxSubroutines]{};
    int stack_[MaxCallDepth + 1]{};  // the subroutine of each call under way
    int depth_ = 0;
    VariableHistory history_[MaxVariables]{};
    Wrap wrap_{};
    uint64_t loop_headers_ = 0;
    std::bitset<SourceCapacity> loops_;
};

}  // namespace kospel
