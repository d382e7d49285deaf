// The drawing output: what a run draws on the screen, and what it asks of
// the display, with a display that only counts.
#include "draw/draw_output.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draw/display.h"
#include "draw/display_driver.h"
#include "draw/paint.h"
#include "draw/palette.h"
#include "draw/screen.h"
#include "frame/run_sequence.h"

using namespace kospel;

namespace {

struct CountingDisplay : Display {
    bool can_open = true;
    int closed_by_user_at_update = -1;  // the update at which the user closes it, or never
    int opens = 0, closes = 0, updates = 0, waits = 0, finishes = 0;

    bool open() override {
        ++opens;
        return can_open;
    }
    void close() override { ++closes; }
    bool update(const Screen&) override { return ++updates != closed_by_user_at_update; }
    bool wait_for_key(const Screen&) override {
        ++waits;
        return true;
    }
    bool finish(const Screen&) override {
        ++finishes;
        return true;
    }
};

Screen TestScreen;

class DrawOutputTest : public ::testing::Test {
protected:
    // Runs the program with the display given a turn after every step, as
    // a window is given turns; returns the exit status and keeps the message.
    int run(const char* program) {
        DrawOutput output(TestScreen, display);
        const auto run = make_run(output);
        start_run(*run, memory_source(reinterpret_cast<const unsigned char*>(program), std::strlen(program)));
        drive_display(*run, display, TestScreen, 1);
        const RunEnd end = end_run(*run);
        message = end.message != nullptr ? end.message : "";
        return end.status;
    }

    uint8_t at(int x, int y) const { return TestScreen.pixel(x, y); }

    int lit_pixels() const {
        int count = 0;
        for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) count += TestScreen.pixels()[i] != 0;
        return count;
    }

    CountingDisplay display;
    std::string message;
};

TEST_F(DrawOutputTest, SetsUpABlueScreenWithColourFifteen) {
    ASSERT_EQ(run(""), 0);
    EXPECT_EQ(display.opens, 1);
    EXPECT_EQ(TestScreen.palette_entry(0), StartBackground);
    EXPECT_EQ(TestScreen.colour(), 15);
    EXPECT_EQ(lit_pixels(), 0);
    EXPECT_EQ(display.finishes, 1);
}

TEST_F(DrawOutputTest, NoDisplayStopsTheRun) {
    display.can_open = false;
    EXPECT_EQ(run("FORWARD 100"), 1);
    EXPECT_EQ(message, "Must have a VGA");
    EXPECT_EQ(display.closes, 1);
    EXPECT_EQ(display.finishes, 0);
}

TEST_F(DrawOutputTest, AnErrorClosesTheDisplayAndDoesNotFinish) {
    EXPECT_EQ(run("FORWARD 100 NOSUCH"), 1);
    EXPECT_EQ(message, "Command 'NOSUCH' not found");
    EXPECT_EQ(display.closes, 1);
    EXPECT_EQ(display.finishes, 0);
}

TEST_F(DrawOutputTest, ForwardDrawsDownFromTheCentre) {
    ASSERT_EQ(run("FORWARD 100"), 0);
    for (int y = 240; y <= 340; ++y) ASSERT_EQ(at(320, y), 15) << y;
    EXPECT_EQ(at(320, 239), 0);
    EXPECT_EQ(at(320, 341), 0);
    EXPECT_EQ(lit_pixels(), 101);
}

TEST_F(DrawOutputTest, PenUpMovesDrawNothingAndLeaveNoTrail) {
    ASSERT_EQ(run("PENUP FORWARD 50 GOTO 100 100 FORWARD 30"), 0);
    EXPECT_EQ(lit_pixels(), 0);

    ASSERT_EQ(run("PENUP FORWARD 50 PENDN FORWARD 50"), 0);
    EXPECT_EQ(at(320, 289), 0);
    EXPECT_EQ(at(320, 290), 15);
    EXPECT_EQ(at(320, 340), 15);
    EXPECT_EQ(lit_pixels(), 51);
}

TEST_F(DrawOutputTest, GotoDrawsFromTheTurtleOrMovesThere) {
    ASSERT_EQ(run("PENUP GOTO 100 100 PENDN GOTO 200 100"), 0);
    EXPECT_EQ(at(100, 100), 15);
    EXPECT_EQ(at(200, 100), 15);
    EXPECT_EQ(lit_pixels(), 101);

    ASSERT_EQ(run("PENUP GOTO 100 100"), 0);
    EXPECT_EQ(TestScreen.current_x(), 100);
    EXPECT_EQ(TestScreen.current_y(), 100);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(DrawOutputTest, ForegroundTakesTheRemainderAndNegativeSelectsFifteen) {
    const struct {
        const char* program;
        int colour;
    } cases[] = {
        {"FG 4", 4}, {"FG 16", 0}, {"FG 17", 1}, {"FG -16", 0}, {"FG -1", 15}, {"FG -17", 15},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.program), 0) << c.program;
        EXPECT_EQ(TestScreen.colour(), c.colour) << c.program;
    }
    ASSERT_EQ(run("FG 12 FORWARD 10"), 0);
    EXPECT_EQ(at(320, 245), 12);
}

TEST_F(DrawOutputTest, BackgroundRecoloursEntryZero) {
    const struct {
        const char* program;
        uint32_t colour;
    } cases[] = {
        {"BG 4", PaletteTable[4]},
        {"BG 20", PaletteTable[4]},
        {"BG 0", PaletteTable[0]},
        {"BG -16", PaletteTable[0]},
        // No entry for a negative remainder: taken as 15, as FG does.
        {"BG -1", PaletteTable[15]},
        {"BG -4", PaletteTable[15]},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.program), 0) << c.program;
        EXPECT_EQ(TestScreen.palette_entry(0), c.colour) << c.program;
    }
    ASSERT_EQ(run("FG 0 BG 4 FORWARD 10"), 0);
    EXPECT_EQ(at(320, 245), 0);
    EXPECT_EQ(TestScreen.palette_entry(1), PaletteTable[1]);
}

TEST_F(DrawOutputTest, ClsClearsWhatWasDrawn) {
    ASSERT_EQ(run("FORWARD 100 CIRCLE 40 CLS"), 0);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(DrawOutputTest, FiguresAreDrawnAroundTheTurtleAndLeaveThePointThere) {
    ASSERT_EQ(run("PENUP GOTO 200 150 CIRCLE 50"), 0);
    EXPECT_EQ(at(250, 150), 15);
    EXPECT_EQ(at(150, 150), 15);
    EXPECT_EQ(at(200, 100), 15);
    EXPECT_EQ(at(200, 200), 15);
    EXPECT_EQ(at(200, 150), 0);
    EXPECT_EQ(TestScreen.current_x(), 200);
    EXPECT_EQ(TestScreen.current_y(), 150);

    ASSERT_EQ(run("ELLIPSE 80 30"), 0);
    EXPECT_EQ(at(400, 240), 15);
    EXPECT_EQ(at(320, 270), 15);
    EXPECT_EQ(at(320, 280), 0);
}

TEST_F(DrawOutputTest, ArcGetsItsStartAndEndVectors) {
    // From the start, ARC 50 90 is the lower right quarter of the circle.
    ASSERT_EQ(run("ARC 50 90"), 0);
    EXPECT_GT(lit_pixels(), 50);
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (x < 319 || y < 239) {
                ASSERT_EQ(at(x, y), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(TestScreen.current_x(), 320);
    EXPECT_EQ(TestScreen.current_y(), 240);
}

TEST_F(DrawOutputTest, ClosingTheDisplayEndsTheRunAsANormalEnd) {
    // The user closes the window at its fourth turn, after the fourth line:
    // nothing more is drawn, the display is closed and the run ends with
    // status 0, no message.
    display.closed_by_user_at_update = 4;
    EXPECT_EQ(run("FORWARD 10 FORWARD 10 FORWARD 10 FORWARD 10 FORWARD 10 FORWARD 10 FORWARD 10"), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(display.updates, 4);
    EXPECT_EQ(display.closes, 1);
    EXPECT_EQ(display.finishes, 0);
    EXPECT_EQ(at(320, 240 + 40), 15);
    EXPECT_EQ(at(320, 240 + 41), 0);
}

TEST_F(DrawOutputTest, WaitAsksTheDisplay) {
    ASSERT_EQ(run("WAIT FORWARD 10 WAIT"), 0);
    EXPECT_EQ(display.waits, 2);
    EXPECT_EQ(display.finishes, 1);
}

TEST_F(DrawOutputTest, EveryStepGivesTheDisplayATurn) {
    // A loop that draws nothing must still let a window answer its user.
    ASSERT_EQ(run("ASSIGN I 0 { I < 100 ? ADD I 1 }"), 0);
    EXPECT_GE(display.updates, 300);
}

TEST_F(DrawOutputTest, ItTakesOnlyWhatChangesTheScreen) {
    // The loop's arithmetic and the pen's and turtle's own events are not
    // even made for it, and the picture of a run with no turns at all (an
    // image file's) is the one a window gets.
    DrawOutput output(TestScreen, display);
    EXPECT_EQ(output.kinds(), DrawingKinds);
    const char* program = "ASSIGN I 0 { I < 100 ? ADD I 1 } FG 4 FORWARD 10 TURN 90 PENUP FORWARD 5 PENDN FORWARD 5";
    ASSERT_EQ(run(program), 0);
    std::vector<uint8_t> window(TestScreen.pixels(), TestScreen.pixels() + ScreenWidth * ScreenHeight);
    const auto headless = make_run(output);
    start_run(*headless, memory_source(reinterpret_cast<const unsigned char*>(program), std::strlen(program)));
    ASSERT_EQ(run_to_end(*headless).status, 0);
    EXPECT_EQ(std::memcmp(window.data(), TestScreen.pixels(), window.size()), 0);
    EXPECT_EQ(at(320, 245), 4);
    EXPECT_EQ(display.finishes, 2);
}

}  // namespace
