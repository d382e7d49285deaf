// The run sequence: from the command line to the exit status. Each program is
// this sequence with one Output.
#pragma once

#include <cstddef>
#include <cstdint>

class Output;

// Runs the program named by argv[1], or kospel.dat when there is none, and
// returns the exit status: 0 after a normal run, 1 after an error, whose
// message has then been written to the standard error stream.
int run_sequence(int argc, char** argv, Output& output);

// Runs a source text held in memory, read under the same text-mode rules as a
// file. Returns the exit status; on an error the message is left in *message
// when it is given, and otherwise written to the standard error stream. A
// non-zero action budget stops a run once it has read that many tokens, with
// ActionBudgetMessage, for harnesses that cannot wait for an endless loop.
int run_source_text(const unsigned char* bytes, std::size_t size, Output& output, const char** message,
                    uint64_t action_budget = 0);
