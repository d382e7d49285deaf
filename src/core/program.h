// A loaded program: what every run of one text reads and none of them
// changes. The text as loaded, where each of its characters came from, the
// subroutines the prescan found, and how a run of it starts (the load's
// error or the prescan's, or where the main program begins). A program is
// filled once, by the frame's loader, and never written again: any number of
// runs, in one thread or several, run it at once, each with its own state
// (core/run.h), as several threads of an embedding interpreter share one
// compiled function.
//
// What a program does not hold is the table of decoded steps. A step names
// its variables by the entries its run gave them, in the order that run
// created them, and two runs of one text (with other seeds, RAND taking them
// down other branches) create them in other orders; and a step is decoded
// only once its run has found its names. So the steps are each run's own
// cache, filled as that run first reaches each place (core/steps.h), and the
// program stays read-only, shared without a lock.
#pragma once

#include <cstdint>
#include <string>

#include "core/fatal_error.h"
#include "core/limits.h"
#include "core/steps.h"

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

// How each run of the program starts, found once when it was loaded: the
// load and the prescan read nothing but the text, so every run would find
// the same. A run pays the prescan's reads from its own token budget.
struct ProgramStart {
    bool load_failed = false;                  // the text was not loaded: a run fails before its display opens
    bool prescan_failed = false;               // the prescan found an error: a run fails once its turtle is set up
    FatalError error{nullptr, {0, 0}};         // the load's or the prescan's error
    char MessageBuffer[MessageCapacity] = {};  // the text of an error quoting a token, if error is one
    std::string long_message;                  // the text of an error quoting a file's name, likewise
    uint64_t prescan_reads = 0;                // tokens the prescan read, up to its end or its error
    Reading reading{0, 0, 0};                  // where the prescan left the reader: before the main program
    char TokenBuffer[TokenCapacity] = {};      // the token it read last
};

struct LoadedProgram {
    // An empty program; only its small fields are set, so making one does
    // not touch its tables.
    LoadedProgram() {
        text.SourceBuffer[0] = '\0';
        text.last_index = -1;
        text.origins_known = 0;
    }
    LoadedProgram(const LoadedProgram&) = delete;
    LoadedProgram& operator=(const LoadedProgram&) = delete;

    LoadedText text;
    SubroutineEntry SubroutineTable[MaxSubroutines];
    int16_t subroutine_count = 0;  // entries recorded by the prescan
    ProgramStart start;
};

}  // namespace kospel
