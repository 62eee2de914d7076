#pragma once

// Conversions between 8-bit sRGB and OKLCH (the polar form of OKLab), in 64-bit float, with
// the coefficients of OKLab's first published reference implementation.

#include "settings/rgb.h"

namespace vantorell::svg {

struct Oklch {
    double l = 0;  // lightness, 0 (black) to 1 (white)
    double c = 0;  // chroma, not negative
    double h = 0;  // hue in radians, -pi to pi
};

Oklch rgb_to_oklch(Rgb rgb);

// Any input gives a colour: lightness is clamped to 0..1, a negative chroma is 0, and a colour
// outside the sRGB gamut is brought into it by lowering its chroma.
Rgb oklch_to_rgb(Oklch oklch);

}  // namespace vantorell::svg
