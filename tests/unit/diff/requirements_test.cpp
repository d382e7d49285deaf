// How a program is written: what its loaded text uses, token by token, and
// the rules' words.
#include "diff/requirements.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_table.h"

using namespace kospel;

namespace {

// The bit is the row's place in CommandTable, so the masks expected here follow the table if its
// rows move. The name must match in case. An unknown name records a failure and gives 0, which
// lets the test run on to its other checks.
uint32_t command_bit(const char* name) {
    for (int row = 0; row < CommandCount; ++row)
        if (std::strcmp(CommandTable[row].name, name) == 0) return 1U << row;
    ADD_FAILURE() << name;
    return 0;
}

struct UsesCase {
    const char* name;
    const char* text;  // as loaded: comments gone, white space reduced
    // Compared for equality, so a feature reported without being used fails the case just as a
    // missed one does.
    uint32_t features;
    const char* commands;  // space-separated
};

const UsesCase UsesCases[] = {
    {"a loop and a call of a subroutine", ": SIDE FORWARD 100 TURN 90 ; ASSIGN I 0 { I < 4 ? SIDE ADD I 1 }",
     SubroutineFeature | LoopFeature, "FORWARD TURN ASSIGN ADD"},
    {"a subroutine defined and never called is not used", ": SIDE FORWARD 100 ; FORWARD 10", 0, "FORWARD"},
    {"a call in any case", ": petal CIRCLE 30 ; PETAL", SubroutineFeature, "CIRCLE"},
    {"a conditional, its condition passed over", "ASSIGN A 1 ( A < GOTO ? FG 2 ! FG 3 )", ConditionalFeature,
     "ASSIGN FG"},
    {"a variable named like a command is an operand", "ASSIGN GOTO 5 FORWARD GOTO", 0, "ASSIGN FORWARD"},
    {"commands in any case, GOTO's two operands passed over", "goto 10 20 Penup", 0, "GOTO PENUP"},
    {"nothing", "", 0, ""},
};

TEST(Requirements, WhatATextUses) {
    for (const UsesCase& c : UsesCases) {
        SCOPED_TRACE(c.name);
        const Uses uses = uses_of(c.text, static_cast<int>(std::strlen(c.text)), CommandTable);
        EXPECT_EQ(uses.features, c.features);
        uint32_t commands = 0;
        std::string names = c.commands;
        // Splits the names at single spaces. For "FORWARD TURN" the first end is 7 and start moves
        // to 8; the next find gives npos, which min turns into the size, 12, and start becomes 13
        // and ends the loop. An empty list never enters it and leaves the mask 0.
        for (std::size_t start = 0; start < names.size();) {
            const std::size_t end = std::min(names.find(' ', start), names.size());
            commands |= command_bit(names.substr(start, end - start).c_str());
            start = end + 1;
        }
        EXPECT_EQ(uses.commands, commands);
    }
}

TEST(Requirements, RulesWordsAndTheirNames) {
    Uses rules{0, 0};
    EXPECT_TRUE(add_rule("Loop", CommandTable, rules));
    EXPECT_TRUE(add_rule("subroutines", CommandTable, rules));
    EXPECT_TRUE(add_rule("goto", CommandTable, rules));
    // A refused word must leave the rules as they were: the equality checks below would show any
    // bit it added.
    EXPECT_FALSE(add_rule("recursion", CommandTable, rules));
    EXPECT_FALSE(add_rule("", CommandTable, rules));
    EXPECT_EQ(rules.features, SubroutineFeature | LoopFeature);
    EXPECT_EQ(rules.commands, command_bit("GOTO"));
    // The loop was added before the subroutine, yet the subroutine is named first: the text does
    // not follow the order of adding.
    EXPECT_EQ(uses_text(rules, CommandTable), "a subroutine, a loop and GOTO");
    EXPECT_EQ(uses_text(Uses{ConditionalFeature, 0}, CommandTable), "a conditional");
}

}  // namespace
