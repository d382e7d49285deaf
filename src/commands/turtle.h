// The turtle's direction and the rounding by which every floating-point result
// becomes a 16-bit value again.
#pragma once

#include "core/run.h"
#include "core/values.h"

namespace kospel {

// Sine and cosine of an angle in degrees, converted as a / 360 * 710 / 113:
// the language takes 710/113 for two pi. A heading's are kept in the run's
// table once worked out.
double sin_degrees(Run& run, Value angle);
double cos_degrees(Run& run, Value angle);

// floor(v + 0.5), its low 16 bits as two's complement. A value that is not
// finite has no such bits and gives 0; the commands that can make one stop
// the run before they round it.
Value round_to_value(double v);

// The turtle of a new run at the centre of the screen, facing down with the
// pen down, on a cleared screen.
void start_turtle(Run& run);

}  // namespace kospel
