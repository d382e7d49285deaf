// The Output of the page: every call goes both to the trace, kept in memory,
// and to the drawing on a Screen shown by the PageDisplay, so that one run
// gives the picture and the trace at once.
#pragma once

#include "draw/draw_output.h"
#include "draw/screen.h"
#include "page_display.h"
#include "trace/trace_output.h"
#include "trace_buffer.h"

namespace kospel {

class PageOutput : public Output {
public:
    PageOutput() : trace_(trace_buffer_, nullptr), display_(trace_), draw_(screen_, display_) {}

    bool set_up_display() override;
    void restore_display() override;
    void report(const Event& event) override;
    void report_maths(MathsReport report) override;
    void wait_for_key() override;
    void finish_run() override;
    void close_output() override;

    // Shows the screen as it is, without a marked place.
    void present_final() { display_.present(screen_, {-1, -1, -1}); }

private:
    TraceBuffer trace_buffer_;
    Screen screen_;
    TraceOutput trace_;  // without a keyboard: the display takes the keys
    PageDisplay display_;
    DrawOutput draw_;
};

}  // namespace kospel
