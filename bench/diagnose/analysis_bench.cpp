// Times analyse_text on a 2,000-line program, the analysis an editor asks
// for after every change, beside what it is made of: the load and prescan
// alone (the live check the page had), and a plain run of the same text to
// its end with an output that takes nothing (the run without the facts it
// gathers); and the same long program with an endless loop at its end, which
// runs the whole budget of a million steps. Rounds interleave the four, so a change in the machine's load
// falls on all alike; each figure is a median. Then the resident memory
// after 100 analyses and after 10,000, which must not grow.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "diagnose/analysis.h"
#include "frame/run_sequence.h"
#include "support/long_program.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main() {
    using namespace kospel;
    const std::string clean = long_program();
    const std::string failing = long_program(1990);
    // An endless loop that draws at its end: the whole budget of steps is run,
    // a third of them lines.
    const std::string endless = clean + "ASSIGN Z 0 { Z < 1 ? FORWARD 1 TURN 1 }\n";
    const auto* bytes = reinterpret_cast<const unsigned char*>(clean.data());
    std::size_t kept = 0;  // so that no analysis is left out as unused

    struct Peer {
        const char* name;
        std::function<void()> work;
        std::vector<double> times;
    };
    std::vector<Peer> peers;
    peers.push_back(
        {"analyse_text, 2,000 lines, no error", [&] { kept += analyse_text(clean).diagnostics.size(); }, {}});
    peers.push_back(
        {"analyse_text, an error on line 1990", [&] { kept += analyse_text(failing).diagnostics.size(); }, {}});
    peers.push_back(
        {"analyse_text, an endless loop at its end", [&] { kept += analyse_text(endless).diagnostics.size(); }, {}});
    peers.push_back({"load and prescan only (check_text)",
                     [&] {
                         SilentOutput output;
                         const auto run = make_run(output);
                         kept += static_cast<std::size_t>(check_text(*run, bytes, clean.size()).status);
                     },
                     {}});
    peers.push_back({"a plain run to its end, nothing taken",
                     [&] {
                         SilentOutput output;
                         const auto run = make_run(output);
                         start_run(*run, memory_source(bytes, clean.size()));
                         kept += static_cast<std::size_t>(run_to_end(*run).status);
                     },
                     {}});
    const Analysis sample = analyse_text(clean);
    if (!sample.diagnostics.empty() || sample.budget_spent) {
        std::fprintf(stderr, "the clean program is not clean: %s\n",
                     sample.diagnostics.empty() ? "budget spent" : sample.diagnostics[0].message.c_str());
        return 1;
    }
    constexpr int Rounds = 41;
    for (int round = 0; round < Rounds + 1; ++round)
        for (Peer& peer : peers) {
            const double ms = milliseconds(peer.work);
            if (round > 0) peer.times.push_back(ms);  // the first round warms the caches
        }
    std::printf("program: %zu bytes, 2000 lines, %llu steps run\n", clean.size(),
                static_cast<unsigned long long>(sample.steps));
    std::printf("%-42s %12s\n", "median of 41 interleaved rounds", "ms");
    for (const Peer& peer : peers) std::printf("%-42s %12.3f\n", peer.name, median(peer.times));
    std::printf("aim: diagnostics of a 2,000-line program within 20 ms of a change\n");

    for (int i = 0; i < 100; ++i) kept += analyse_text(i % 2 == 0 ? clean : failing).diagnostics.size();
    const long after_hundred = peak_kib();
    for (int i = 0; i < 10000; ++i) kept += analyse_text(i % 2 == 0 ? clean : failing).diagnostics.size();
    const long after_ten_thousand = peak_kib();
    std::printf("peak resident memory after 100 analyses: %ld KiB; after 10,100: %ld KiB\n", after_hundred,
                after_ten_thousand);
    return kept == 0 ? 1 : 0;
}
