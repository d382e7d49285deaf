// What a worker does: the reference's run, its scenes and trace kept in
// memory files for the parent to take; a program's run, its scenes compared
// with the reference's as they come, its trace as it is written, and the
// pictures it leaves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "diff/checker.h"
#include "diff/difference_image.h"
#include "diff/intake.h"
#include "diff/output_files.h"
#include "diff/picture.h"
#include "diff/scene.h"
#include "diff/verdict.h"
#include "draw/screen.h"

namespace kospel {

// What every worker holds: made before the first fork and inherited. The
// large buffers are made in the worker that needs them, where fresh pages
// cost less than copies of the parent's.
struct CheckContext {
    explicit CheckContext(const CheckerSettings& s) : settings(s) {}

    Scene& scene() { return buffer(scene_); }  // the scene being compared
    Scene& saved() { return buffer(saved_); }  // the first failing scene at a WAIT
    uint8_t* rgb() {
        if (!rgb_) rgb_.reset(new uint8_t[static_cast<std::size_t>(DifferenceWidth) * DifferenceHeight * 3]);
        return rgb_.get();
    }
    // Room for a thumbnail of the largest picture, rgb()'s.
    uint8_t* thumbnail() {
        if (!thumbnail_)
            thumbnail_.reset(new uint8_t[static_cast<std::size_t>(DifferenceWidth) * DifferenceHeight * 3 / 4 +
                                         DifferenceWidth + DifferenceHeight + 1]);
        return thumbnail_.get();
    }

    const CheckerSettings& settings;
    Screen screen;
    PaintRecorder recorder;
    SceneComparer comparer;
    const char* trace = nullptr;  // the reference's, mapped from its memory file
    std::size_t trace_length = 0;
    const Scene* scenes = nullptr;  // the reference's stored scenes: its first WAITs', then its end's
    int stored = 0;
    ProtectedFiles protected_files;

private:
    // Left uninitialized: a scene is written whole before it is read.
    static Scene& buffer(std::unique_ptr<Scene>& scene) {
        if (!scene) scene.reset(new Scene);
        return *scene;
    }

    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> saved_;
    std::unique_ptr<uint8_t[]> rgb_;
    std::unique_ptr<uint8_t[]> thumbnail_;
};

// Writes rgb() as a picture of width by height to path, and its thumbnail
// to thumbnail; false with why in *reason.
bool write_report_picture(CheckContext& c, const std::string& path, const std::string& thumbnail, int width, int height,
                          std::string* reason);

// Runs the reference in a worker and takes its scenes and trace into this
// process, for the workers of the programs to inherit; its WAITs' and end's
// scenes are *expected_scenes. False with why in *failure when it cannot be
// read or run to its end.
bool take_reference(CheckContext& c, const std::string& path, int* expected_scenes, std::string* failure);

// In the reference's worker: runs it, its trace into trace_memory (when
// traces are compared) and its scenes into scene_memory.
void check_reference(CheckContext& c, const std::string& path, int trace_memory, int scene_memory, Verdict& verdict);

// In a program's worker: runs it and compares it with the reference; image
// is where its picture of differences goes, empty for none.
void check_program(CheckContext& c, const Program& program, const std::string& image, Verdict& verdict);

}  // namespace kospel
