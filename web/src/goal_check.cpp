// Checking a program against a goal, as kospeldiff checks an answer.
#include "goal_check.h"

#include "commands/command_table.h"
#include "diff/check_run.h"
#include "diff/difference_image.h"
#include "diff/judging_defaults.h"
#include "diff/program_scenes.h"

namespace kospel {

namespace {

// The goal's scenes as they come: at its first WAITs, as many as a verdict
// compares, and, after its run, the one at its end; as kospeldiff keeps a
// reference's, a WAIT that shows what the scene before it showed is not a
// scene, and a last WAIT that shows the end is the end.
class GoalScenes : public SceneWatcher {
public:
    explicit GoalScenes(std::vector<Scene>& scenes) : scenes_(scenes) {}

    void wait_scene(const Screen& screen, const PaintRecorder& recorder) override {
        if (taken_ && shows(*last_, screen)) return;
        taken_ = true;
        recorder.take(screen, *last_);
        last_stored_ = waits_++ < MaxScenes - 1;
        if (last_stored_) scenes_.push_back(*last_);
    }

    void end_scene(const Screen& screen, const PaintRecorder& recorder) {
        if (taken_ && shows(*last_, screen)) {
            --waits_;
            if (last_stored_) return;
        }
        recorder.take(screen, scenes_.emplace_back());
    }

    int waits() const { return waits_; }

private:
    std::vector<Scene>& scenes_;
    std::unique_ptr<Scene> last_ = std::make_unique<Scene>();  // the last WAIT's
    int waits_ = 0;
    bool taken_ = false;
    bool last_stored_ = false;
};

RunLimits limits_of(const Judging& judging) { return RunLimits{judging.max_steps, judging.timeout}; }

// A mark's default items ask for each scene's shapes whatever their colours.
Judging page_judging() {
    Judging judging = default_judging(CommandTable);
    judging.shapes = true;
    return judging;
}

}  // namespace

GoalCheck::GoalCheck()
    : judging_(page_judging()),
      tolerance_(DefaultTolerance),
      seed_(DefaultSeed),
      scene_(std::make_unique<Scene>()),
      saved_(std::make_unique<Scene>()),
      verdict_(std::make_unique<Verdict>()),
      differences_(std::make_unique<uint8_t[]>(static_cast<std::size_t>(DifferenceWidth) * DifferenceHeight * 3)) {}

bool GoalCheck::set_goal(const unsigned char* bytes, std::size_t size, std::string* problem) {
    goal_.clear();
    judging_.rules = Rules{};
    GoalScenes scenes(goal_);
    CheckHooks hooks;
    hooks.watcher = &scenes;
    const CheckedRun run = check_run(bytes, size, screen_, recorder_, hooks, seed_, limits_of(judging_));
    auto verdict = std::make_unique<Verdict>();
    verdict->reported = true;
    note_ending(run, bytes, size, *verdict);
    // A goal is told as kospeldiff tells a reference that does not run to
    // its end.
    if (run.end.status != 0 || stopped_by_limit(*verdict)) {
        *problem = "the goal program " + reasons_of(*verdict, judging_);
        goal_.clear();
        return false;
    }
    scenes.end_scene(screen_, recorder_);
    goal_waits_ = scenes.waits();
    return true;
}

Result GoalCheck::check(const unsigned char* bytes, std::size_t size, const Rules& rules) {
    judging_.rules = rules;
    Verdict& verdict = *verdict_;
    verdict = Verdict{};
    verdict.expected_scenes = goal_waits_ + 1;
    ProgramScenes scenes(SceneJudging{&comparer_, scene_.get(), saved_.get(), goal_.data(),
                                      static_cast<int>(goal_.size()), tolerance_, &judging_},
                         verdict);
    CheckHooks hooks;
    hooks.watcher = &scenes;
    const CheckedRun run = check_run(bytes, size, screen_, recorder_, hooks, seed_, limits_of(judging_));
    verdict.reported = true;
    note_ending(run, bytes, size, verdict);
    note_scenes(scenes, run, screen_, recorder_, judging_.commands, verdict);
    const Result result = result_of(verdict, judging_);
    has_differences_ = result != Result::Pass;
    if (has_differences_) {
        const SceneComparison p = comparer_.compare(scenes.reference_scene(), scenes.program_scene(), tolerance_);
        make_difference_image(scenes.reference_scene(), scenes.program_scene(), comparer_.marks(), p,
                              judging_.hide_reference, scene_label(verdict), differences_.get());
    }
    return result;
}

}  // namespace kospel
