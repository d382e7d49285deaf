// The turtle's direction and the rounding by which every floating-point result
// becomes a 16-bit value again.
#pragma once

#include "core/values.h"

// Sine and cosine of an angle in degrees, converted as a / 360 * 710 / 113:
// the ratio 710/113 stands for two pi, as the language always has.
double sin_degrees(Value angle);
double cos_degrees(Value angle);

// floor(v + 0.5), its low 16 bits as two's complement. v must be finite.
Value round_to_value(double v);
