// The page's check of a learner's program against a goal program (a
// lesson's), by kospeldiff's rules and in its words. Both run headless as
// kospeldiff runs them: RAND seeded alike, WAIT going on at once, within its
// limits of steps and of processor time (the browser's clock standing in for
// the processor's). The program's scenes are judged against the goal's
// through the same code as in a worker of kospeldiff (diff/program_scenes.h),
// and the result, the reasons and the picture of differences are the
// verdict's own. Nothing here forks or writes a file, which the page cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diff/marks.h"
#include "diff/picture.h"
#include "diff/requirements.h"
#include "diff/scene.h"
#include "diff/verdict.h"
#include "draw/screen.h"

namespace kospel {

class GoalCheck {
public:
    GoalCheck();

    // Runs the goal program and keeps its scenes: those at its WAITs and at
    // its end. False, with why in *problem, when it does not run to its end;
    // the goal is then none.
    bool set_goal(const unsigned char* bytes, std::size_t size, std::string* problem);
    bool has_goal() const { return !goal_.empty(); }

    // The goal's scene at its end, for the page to draw.
    const Scene& goal_end() const { return goal_.back(); }

    // Checks the program against the goal (which must be set) under rules,
    // kospeldiff's --require and --forbid; the verdict and the judging stay
    // until the next check.
    Result check(const unsigned char* bytes, std::size_t size, const Rules& rules);
    const Verdict& verdict() const { return *verdict_; }
    const Judging& judging() const { return judging_; }
    // The latest check's mark by kospeldiff's default items.
    Marks marks() const { return mark_of(*verdict_, judging_, default_items(verdict_->expected_scenes, judging_)); }

    // The picture of the differences of the scene the verdict describes, as
    // kospeldiff --diff draws it (DifferenceWidth by DifferenceHeight, RGB),
    // made by the latest check that did not pass; nullptr after a pass.
    const uint8_t* differences() const { return has_differences_ ? differences_.get() : nullptr; }

private:
    Judging judging_;
    int tolerance_;
    uint16_t seed_;
    Screen screen_;
    PaintRecorder recorder_;
    SceneComparer comparer_;
    std::vector<Scene> goal_;  // the goal's first WAITs' scenes, then its end's
    int goal_waits_ = 0;       // every WAIT of the goal's run, those not kept too
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> saved_;
    std::unique_ptr<Verdict> verdict_;
    std::unique_ptr<uint8_t[]> differences_;
    bool has_differences_ = false;
};

}  // namespace kospel
