// The one RunState of the process, the links of a run and the text memo.
#include "core/run_state.h"

#include <algorithm>
#include <cstring>

#include "core/name_tables.h"
#include "core/run_links.h"
#include "core/text_memo.h"
#include "core/token_reader.h"

namespace kospel {

RunState State;
RunLinks Links;
TextMemo Memo;

void forget_text_memo(int length) {
    // Reads, lookups and searches happen only at indices of the text and the
    // one just behind it, so only those entries need clearing: a short
    // program does not touch the whole memo.
    const std::size_t used = std::min(static_cast<std::size_t>(length) + 1, SourceCapacity);
    std::memset(Memo.CommandAt, 0, used * sizeof Memo.CommandAt[0]);
    std::memset(Memo.VariableAt, 0, used * sizeof Memo.VariableAt[0]);
    std::memset(Memo.SubroutineAt, 0, used * sizeof Memo.SubroutineAt[0]);
    std::memset(Memo.LoopHeaderAt, 0, used * sizeof Memo.LoopHeaderAt[0]);
    std::memset(Memo.ReadAt, 0, used * sizeof Memo.ReadAt[0]);
    std::memset(Memo.StepAt, 0, used * sizeof Memo.StepAt[0]);
    std::memset(Memo.ConditionAt, 0, used * sizeof Memo.ConditionAt[0]);
}

void reset_run_state(Output& output, const CommandRows& commands) {
    std::memset(&State, 0, sizeof State);
    State.drawing_colour = 15;
    Links = RunLinks{&output, commands};
    index_commands(commands);
    set_token_budget(0);
}

void unlink_run() { Links = RunLinks{nullptr, nullptr}; }

void take_loaded_text(int length) {
    State.SourceBuffer[length] = '\0';
    State.last_index = static_cast<int16_t>(length - 1);
    State.position = 0;
    forget_text_memo(length);
}

}  // namespace kospel
