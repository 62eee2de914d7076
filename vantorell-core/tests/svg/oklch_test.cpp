#include "svg/oklch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantorell::svg {
namespace {

// Every blue of every third red and green, and of the cube's faces where red is 0 or 255
// (the whole cube takes seconds).
TEST(Oklch, ColoursSurviveTheRoundTrip) {
    int failures = 0;
    for (int r = 0; r < 256; r = (r == 0 || r >= 252) ? r + 1 : r + 3) {
        for (int g = 0; g < 256; g += (r == 0 || r == 255) ? 1 : 3) {
            for (int b = 0; b < 256; ++b) {
                const Rgb rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                              static_cast<std::uint8_t>(b)};
                if (oklch_to_rgb(rgb_to_oklch(rgb)) != rgb && ++failures <= 5) {
                    ADD_FAILURE() << "colour " << r << "," << g << "," << b;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Oklch, ReferenceValues) {
    const Oklch black = rgb_to_oklch({0, 0, 0});
    EXPECT_EQ(black.l, 0.0);
    EXPECT_EQ(black.c, 0.0);
    EXPECT_EQ(black.h, 0.0);

    const Oklch white = rgb_to_oklch({255, 255, 255});
    EXPECT_NEAR(white.l, 0.9999999935, 5e-11);
    EXPECT_LT(white.c, 0.0000001);

    const Oklch red = rgb_to_oklch({255, 0, 0});
    EXPECT_NEAR(red.l, 0.6279553606, 5e-11);
    EXPECT_NEAR(red.c, 0.2576833077, 5e-11);
    EXPECT_NEAR(red.h, 0.5102275498, 5e-11);

    const Oklch grey = rgb_to_oklch({128, 128, 128});
    EXPECT_GT(grey.c, 0.0);
    EXPECT_LT(grey.c, 0.0000001);
}

TEST(Oklch, OutOfGamutAndDegenerateInput) {
    struct Case {
        Oklch in;
        Rgb out;
    };
    const Case cases[] = {
        {{0.7, 0.4, 2.0}, {157, 169, 0}},     // chroma lowered into the gamut
        {{1.5, 0.0, 0.0}, {255, 255, 255}},   // lightness clamped
        {{0.5, 0.0, 0.0}, {99, 99, 99}},
        {{0.5, 0.0, 2.5}, {99, 99, 99}},      // a grey whatever the hue
        {{0.5, 0.0, -3.0}, {99, 99, 99}},
        {{0.5, -0.3, 1.0}, {99, 99, 99}},     // negative chroma is a grey
        {{-0.2, 0.1, 1.0}, {0, 0, 0}},
        {{0.5, NAN, 1.0}, {99, 99, 99}},      // NaN chroma counts as none
        {{NAN, 0.0, 1.0}, {0, 0, 0}},         // NaN channels are 0, not undefined
        {{0.5, 0.1, NAN}, {0, 0, 0}},
        {{0.5, 0.1, INFINITY}, {0, 0, 0}},
        {{0.5, INFINITY, 1.0}, {99, 99, 99}}, // no chroma fits: the grey
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oklch_to_rgb(c.in), c.out) << c.in.l << " " << c.in.c << " " << c.in.h;
    }
}

}  // namespace
}  // namespace vantorell::svg
