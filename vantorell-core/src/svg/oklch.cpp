/*
 * Converts 8-bit sRGB to OKLCH and back. sRGB channels are decoded to linear light, mixed into
 * cone-like responses, cube-rooted and mixed into OKLab, then turned polar. The way back reverses
 * this, and when the colour falls outside sRGB it keeps lightness and hue and binary-searches the
 * chroma down until the colour fits.
 */
#include "svg/oklch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorell::svg {
namespace {

// Linear channels this far outside 0..1 still count as inside, so rounding noise near black or
// white does not trigger the chroma search.
constexpr double GAMUT_TOLERANCE = 0.000001;
// Each halving halves the search interval, so the final chroma is within the starting chroma
// divided by 2^24 of the largest in-gamut value.
constexpr int CHROMA_HALVINGS = 24;

using Linear = std::array<double, 3>;

// sRGB decoding, linear below the knee: channel 10 gives 10/255 = 0.0392, which is under 0.04045,
// so 0.0392 / 12.92 = 0.00304.
double to_linear(std::uint8_t channel) {
    const double x = channel / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Clamps to 0..1, then encodes: linear 0.5 gives 1.055 x 0.7492 - 0.055 = 0.7354, and 0.7354 x 255
// = 187.5, rounded to 188.
std::uint8_t from_linear(double linear) {
    // A NaN channel (from a NaN lightness or hue) is 0: converting NaN to an integer is undefined.
    const double x = linear > 0.0 ? std::min(linear, 1.0) : 0.0;
    const double encoded = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
    // The clamp keeps the cast in range even if rounding lands just outside 0..255.
    return static_cast<std::uint8_t>(std::clamp(std::round(encoded * 255.0), 0.0, 255.0));
}

// Linear sRGB of lightness l, chroma k and a hue given by its cosine and sine.
Linear linear_at(double l, double k, double cos_h, double sin_h) {
    // Polar chroma and hue back to OKLab's a and b axes.
    const double a = k * cos_h;
    const double b = k * sin_h;
    const double l_ = l + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = l - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = l - 0.0894841775 * a - 1.2914855480 * b;
    // Cubing undoes the cube root taken in rgb_to_oklch.
    const double lc = l_ * l_ * l_;
    const double mc = m_ * m_ * m_;
    const double sc = s_ * s_ * s_;
    return {
        4.0767416621 * lc - 3.3077115913 * mc + 0.2309699292 * sc,
        -1.2684380046 * lc + 2.6097574011 * mc - 0.3413193965 * sc,
        -0.0041960863 * lc - 0.7034186147 * mc + 1.7076147010 * sc,
    };
}

bool in_gamut(const Linear& rgb) {
    // Written so that NaN counts as outside.
    return std::all_of(rgb.begin(), rgb.end(), [](double v) {
        return v >= -GAMUT_TOLERANCE && v <= 1.0 + GAMUT_TOLERANCE;
    });
}

}  // namespace

// A grey has a and b near zero, so its chroma is near 0 and its hue is whatever atan2 makes of the
// residue.
Oklch rgb_to_oklch(Rgb rgb) {
    const double r = to_linear(rgb.r);
    const double g = to_linear(rgb.g);
    const double b = to_linear(rgb.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double lab_a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double lab_b = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    return {lightness, std::hypot(lab_a, lab_b), std::atan2(lab_b, lab_a)};
}

Rgb oklch_to_rgb(Oklch oklch) {
    const double l = std::clamp(oklch.l, 0.0, 1.0);
    // Written as a comparison so that a NaN chroma also becomes 0.
    const double chroma = oklch.c > 0.0 ? oklch.c : 0.0;
    const double cos_h = std::cos(oklch.h);
    const double sin_h = std::sin(oklch.h);

    Linear rgb = linear_at(l, chroma, cos_h, sin_h);
    // Colours already inside the gamut skip the search and keep their full chroma.
    if (!in_gamut(rgb)) {
        // The largest chroma inside the gamut, found by halving.
        double lo = 0.0;
        double hi = chroma;
        for (int i = 0; i < CHROMA_HALVINGS; ++i) {
            const double mid = (lo + hi) * 0.5;
            // lo only ever holds a chroma that tested inside the gamut, or 0, and hi one that did
            // not, or the starting chroma.
            if (in_gamut(linear_at(l, mid, cos_h, sin_h))) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        // The result uses lo, the largest chroma that tested inside, rather than the midpoint.
        rgb = linear_at(l, lo, cos_h, sin_h);
    }
    return {from_linear(rgb[0]), from_linear(rgb[1]), from_linear(rgb[2])};
}

}  // namespace vantorell::svg
