// The picture of a comparison's differences, for a teacher or a learner to
// look at: the reference faded to light greys (or, when the reference is not
// to be shown, the program's own picture), the unmatched pixels marked in
// strong colours with a light halo and a box around each large group so that
// a single pixel is found at a glance, and below it a legend saying what the
// colours mean and which scene it is.
#pragma once

#include <cstdint>
#include <string>

#include "diff/picture.h"

namespace kospel {

constexpr int LegendHeight = 24;
constexpr int DifferenceWidth = ScreenWidth;
constexpr int DifferenceHeight = ScreenHeight + LegendHeight;

// The marks' colours, each its own so that a picture's marks can be counted.
constexpr uint8_t MissingRgb[3] = {230, 0, 0};
constexpr uint8_t ExtraRgb[3] = {0, 90, 255};
constexpr uint8_t WrongColourRgb[3] = {255, 140, 0};

// Fills rgb (DifferenceWidth * DifferenceHeight * 3 bytes) with the picture
// of the comparison whose marks are given; label says which scene it shows.
void make_difference_image(const Scene& expected, const Scene& actual, const uint8_t* marks,
                           const SceneComparison& comparison, bool hide_reference, const std::string& label,
                           uint8_t* rgb);

// The scene as the screen shows it: ScreenWidth * ScreenHeight * 3 bytes.
void scene_rgb(const Scene& scene, uint8_t* rgb);

}  // namespace kospel
