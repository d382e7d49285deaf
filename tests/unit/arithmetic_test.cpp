// The sharp arithmetic of the language: number tokens, 16-bit wrapping,
// remainders, the angle conversion and the rounding of floating results.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "commands/turtle.h"
#include "core/operands.h"
#include "core/values.h"
#include "frame/run_sequence.h"

using namespace kospel;

namespace {

// The angles' table is a run's: each test asks a run of its own.
struct AnglesOfARun {
    SilentOutput output;
    std::unique_ptr<Run> run = make_run(output);
};

}  // namespace

TEST(NumberConversion, WrapsAndIgnoresTrailingCharacters) {
    const struct {
        const char* token;
        int value;
    } cases[] = {
        {"0", 0},     {"007", 7},    {"32767", 32767},   {"32768", -32768}, {"40000", -25536},          {"65535", -1},
        {"65536", 0}, {"-65535", 1}, {"-32768", -32768}, {"-1", -1},        {"999999999999999", 32767}, {"-", 0},
        {"-x", 0},    {"12abc", 12}, {"1-2", 1},         {"--5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(convert_number(c.token), c.value) << c.token;
}

TEST(SixteenBit, WrapsWithoutOverflow) {
    EXPECT_EQ(add16(32767, 1), -32768);
    EXPECT_EQ(sub16(-32768, 1), 32767);
    EXPECT_EQ(mul16(1000, 1000), 16960);
    EXPECT_EQ(mul16(-32768, -1), -32768);
    EXPECT_EQ(div16(-32768, -1), -32768);
    EXPECT_EQ(rem16(-32768, -1), 0);
}

TEST(SixteenBit, RemainderHasTheSignOfTheDividend) {
    EXPECT_EQ(rem16(-90, 360), -90);
    EXPECT_EQ(rem16(-7, 2), -1);
    EXPECT_EQ(rem16(7, -2), 1);
    EXPECT_EQ(div16(-7, 2), -3);
    EXPECT_EQ(div16(7, -2), -3);
    EXPECT_EQ(rem16(add16(300, 32700), 360), -136);
}

TEST(Rounding, HalvesGoUpAndLargeValuesKeepTheirLowBits) {
    EXPECT_EQ(round_to_value(0.5), 1);
    EXPECT_EQ(round_to_value(-0.5), 0);
    EXPECT_EQ(round_to_value(-0.51), -1);
    EXPECT_EQ(round_to_value(2.49999), 2);
    EXPECT_EQ(round_to_value(33087.0), -32449);
    EXPECT_EQ(round_to_value(-32769.0), 32767);
    EXPECT_EQ(round_to_value(65536.0 * 3 + 5), 5);
    EXPECT_EQ(round_to_value(-65536.0 * 3 - 5), -5);
    EXPECT_EQ(round_to_value(1e30), 0);                // 2^99.7: a multiple of 65536
    EXPECT_EQ(round_to_value(9007199254740993.0), 0);  // 2^53 + 1 rounds to 2^53
    // Not finite: no low bits to keep; the sanitizer build would flag a conversion.
    EXPECT_EQ(round_to_value(std::nan("")), 0);
    EXPECT_EQ(round_to_value(HUGE_VAL), 0);
    EXPECT_EQ(round_to_value(-HUGE_VAL), 0);
    EXPECT_EQ(round_to_value(4294967297.0), 1);  // 2^32 + 1
}

TEST(Angles, UseSevenHundredTenOverOneHundredThirteen) {
    AnglesOfARun angles;
    kospel::Run& run = *angles.run;
    // 710/113 is a little more than two pi, so 90 degrees is a little more
    // than a right angle and its cosine is a little below zero.
    const double radians = 90.0 / 360.0 * 710.0 / 113.0;
    EXPECT_DOUBLE_EQ(sin_degrees(run, 90), std::sin(radians));
    EXPECT_LT(cos_degrees(run, 90), 0.0);
    EXPECT_GT(cos_degrees(run, 90), -1e-6);
    EXPECT_DOUBLE_EQ(cos_degrees(run, 0), 1.0);
    // Any 16-bit angle is taken as it is, never reduced first.
    EXPECT_DOUBLE_EQ(sin_degrees(run, -32768), std::sin(-32768.0 / 360.0 * 710.0 / 113.0));
}

TEST(Angles, EveryAngleGivesTheBitsOfItsOwnExpressionAskedOnceOrAgain) {
    AnglesOfARun angles;
    kospel::Run& run = *angles.run;
    // Headings may come from a table; a table value must be the very double
    // the expression gives, or positions drift by a pixel somewhere.
    const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int pass = 0; pass < 2; ++pass) {
        for (int angle = -32768; angle <= 32767; ++angle) {
            const double radians = static_cast<double>(angle) / 360.0 * 710.0 / 113.0;
            const Value a = static_cast<Value>(angle);
            ASSERT_TRUE(same_bits(sin_degrees(run, a), std::sin(radians))) << angle << " pass " << pass;
            ASSERT_TRUE(same_bits(cos_degrees(run, a), std::cos(radians))) << angle << " pass " << pass;
        }
    }
}

TEST(Angles, ForwardOneHundredFromTheCentreAtEachHeading) {
    AnglesOfARun angles;
    kospel::Run& run = *angles.run;
    const struct {
        int heading, x, y;
    } cases[] = {{0, 320, 340},   {90, 420, 240}, {180, 320, 140}, {270, 220, 240},
                 {-90, 220, 240}, {45, 391, 311}, {30, 370, 327},  {359, 318, 340}};
    for (const auto& c : cases) {
        const Value h = static_cast<Value>(c.heading);
        EXPECT_EQ(round_to_value(sin_degrees(run, h) * 100 + 320), c.x) << c.heading;
        EXPECT_EQ(round_to_value(cos_degrees(run, h) * 100 + 240), c.y) << c.heading;
    }
}
