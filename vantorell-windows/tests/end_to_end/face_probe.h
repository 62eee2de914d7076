#pragma once

// Where a point of the built-in face lands on the screen, and the colours found there.

#include <string>
#include <vector>

#include "x_display.h"

namespace vantorell::end_to_end {

// The dial's centre is the screen's, and the 360-unit face fills the clock box of
// size_percent of the shorter side.
struct Polar {
    double degrees;  // clockwise from 12 o'clock
    double units;    // from the centre, in the face's units
};

Pixel at(const Screenshot& shot, Polar point, double size_percent = 90);

bool reddish(Pixel p);
bool dark(Pixel p);

// What differs from the built-in face at 10:08 without its seconds hand, drawn whole and
// centred in the shot (the hour hand at 304 degrees, the minute hand at 51, the ring all
// round, dark around it): the points that show otherwise, none when the clock is right.
std::vector<std::string> clock_faults_at_10_08(const Screenshot& shot);

}  // namespace vantorell::end_to_end
