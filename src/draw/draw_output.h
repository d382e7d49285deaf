// The Output that draws: every drawing event becomes screen operations, and
// showing the screen and taking keys are left to a Display.
#pragma once

#include "core/output.h"

namespace kospel {

class Display;
class Screen;

class DrawOutput : public Output {
public:
    DrawOutput(Screen& screen, Display& display);

    bool set_up_display() override;
    void restore_display() override;
    void report(const Event& event) override;
    void report_maths(MathsReport report) override;
    void wait_for_key() override;
    void finish_run() override;

    const Screen& screen() const { return screen_; }

    // The screen operations of one event; nothing is shown.
    static void draw(Screen& screen, const Event& event);

private:
    Screen& screen_;
    Display& display_;
};

}  // namespace kospel
