// The command line every program reads: options anywhere, the forms
// getopt_long knows, refusals told with the usage line, and --help built
// from the program's options. A table of options with a shared prefix, as
// kospeldiff's are, shows what a single program's table cannot.
#include "programs/command_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace kospel;

namespace {

constexpr ProgramOption Options[] = {
    {"max-steps", "K", "events a run may report"},
    {"max-unmatched", "P", "percent of drawn pixels left unmatched\nthat still passes"},
    {"json", nullptr, "one JSON object a line"},
};
constexpr ProgramHelp Help{"checker", "[OPTION]... EXPECTED ACTUAL...", "Compares programs.", Options,
                           3,         "Exit status: 0 when all pass.\n"};

// An option as read, its value copied ("-" for none): the arguments it
// points into live only as long as the read.
struct Option {
    int index;
    std::string value;
    bool operator==(const Option&) const = default;
};

// What a read of the arguments gave, and what it wrote on each stream.
struct Read {
    bool goes_on;
    int status;
    std::vector<Option> options;
    std::vector<std::string> operands;
    std::string source_path;  // "-" for the default file
    bool source_in_memory;
    std::string out, err;
};

std::string captured(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

Read read(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "checker");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int kept_out = dup(STDOUT_FILENO), kept_err = dup(STDERR_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    CommandLine line;
    Read result{};
    result.goes_on = line.read(static_cast<int>(arguments.size()), argv.data(), Help, &result.status);
    dup2(kept_out, STDOUT_FILENO);
    dup2(kept_err, STDERR_FILENO);
    close(kept_out);
    close(kept_err);
    result.out = captured(out);
    result.err = captured(err);
    if (result.goes_on) {
        for (const GivenOption& option : line.options())
            result.options.push_back({option.index, option.value != nullptr ? option.value : "-"});
        for (int i = 0; i < line.operand_count(); ++i) result.operands.emplace_back(line.operand(i));
        const Source source = line.source();
        result.source_path = source.path != nullptr ? source.path : "-";
        result.source_in_memory = source.in_memory;
    }
    return result;
}

std::string refusal(const std::string& message) {
    return "checker: " + message + "\nUsage: checker [OPTION]... EXPECTED ACTUAL...\nTry 'checker --help' for more.\n";
}

TEST(CommandLine, OptionsStandAnywhereInEveryForm) {
    const Read r = read({"ref.kos", "--max-steps", "5", "a.kos", "--json", "--max-u=2.5", "--", "--json", "-"});
    ASSERT_TRUE(r.goes_on) << r.err;
    EXPECT_EQ(r.options, (std::vector<Option>{{0, "5"}, {2, "-"}, {1, "2.5"}}));
    EXPECT_EQ(r.operands, (std::vector<std::string>{"ref.kos", "a.kos", "--json", "-"}));
    EXPECT_EQ(r.source_path, "ref.kos");
    EXPECT_FALSE(r.source_in_memory);
    EXPECT_EQ(r.out + r.err, "");

    // Read again from the start: a second program run in one process (a
    // test, a harness) is read as the first.
    const Read again = read({"x.kos", "--json"});
    ASSERT_TRUE(again.goes_on);
    EXPECT_EQ(again.operands, std::vector<std::string>{"x.kos"});
    EXPECT_EQ(again.options.size(), 1u);

    // Without a file name, the default file is read.
    const Read none = read({"--json"});
    ASSERT_TRUE(none.goes_on);
    EXPECT_EQ(none.source_path, "-");
    EXPECT_FALSE(none.source_in_memory);
}

TEST(CommandLine, RefusalsSayWhatIsWrong) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"a.kos", "--max", "3"}, "option '--max' is ambiguous: --max-steps or --max-unmatched"},
        {{"--nosuch=3", "a.kos"}, "unknown option '--nosuch'"},
        {{"-j"}, "unknown option '-j'"},
        {{"a.kos", "--max-steps"}, "--max-steps needs a value"},
        {{"--json=yes"}, "--json takes no value"},
        {{"--vers=1"}, "--version takes no value"},
    };
    for (const auto& c : cases) {
        const Read r = read(c.arguments);
        EXPECT_FALSE(r.goes_on);
        EXPECT_EQ(r.status, UsageStatus);
        EXPECT_EQ(r.err, refusal(c.message));
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, HelpListsTheOptionsInAColumnAndTheNotes) {
    const Read r = read({"a.kos", "--help", "--nosuch"});
    EXPECT_FALSE(r.goes_on);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: checker [OPTION]... EXPECTED ACTUAL...\nCompares programs.\n\n", 0), 0u) << r.out;
    for (const char* line :
         {"\n  --max-steps K      events a run may report\n",
          "\n  --max-unmatched P  percent of drawn pixels left unmatched\n"
          "                     that still passes\n",
          "\n  --json             one JSON object a line\n", "\n  --help             show this and end\n",
          "\n  --version          show the version and end\n",
          "\nExit status: 0 when all pass.\nThe manual: man checker;"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nnot in\n" << r.out;
    EXPECT_EQ(r.out.find("kospel.dat"), std::string::npos);  // the notes given replace the programs' own

    const Read version = read({"--version"});
    EXPECT_FALSE(version.goes_on);
    EXPECT_EQ(version.out.rfind("checker ", 0), 0u);
}

}  // namespace
