// An output that feeds several outputs the same run: each is given the
// events of the kinds it takes, in the order of the run, and every other call
// in the order they were given. It takes what any of them takes.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "core/output.h"

namespace kospel {

class FanOutput : public Output {
public:
    static constexpr std::size_t MaxOutputs = 4;

    explicit FanOutput(std::initializer_list<Output*> outputs) {
        uint64_t kinds = 0;
        bool places = false;
        for (Output* output : outputs) {
            if (output == nullptr || count_ == MaxOutputs) continue;
            outputs_[count_++] = output;
            kinds |= output->kinds();
            places = places || output->takes_places();
        }
        take_only(kinds);
        take_places(places);
    }

    bool open_display() override {
        bool opened = true;
        for (std::size_t i = 0; i < count_; ++i) opened = outputs_[i]->open_display() && opened;
        return opened;
    }
    void close_display() override {
        for (std::size_t i = 0; i < count_; ++i) outputs_[i]->close_display();
    }
    void take(const Event& event) override {
        for (std::size_t i = 0; i < count_; ++i)
            if (outputs_[i]->takes(event.kind)) outputs_[i]->take(event);
    }
    // The first output's way with them: one report, not one an output.
    void report_maths(MathsReport report) override {
        if (count_ > 0) outputs_[0]->report_maths(report);
    }
    void finish() override {
        for (std::size_t i = 0; i < count_; ++i) outputs_[i]->finish();
    }
    void flush() override {
        for (std::size_t i = 0; i < count_; ++i) outputs_[i]->flush();
    }

private:
    std::array<Output*, MaxOutputs> outputs_{};
    std::size_t count_ = 0;
};

}  // namespace kospel
