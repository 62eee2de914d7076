// The cross-fade's clock and the scissor rectangles of the clock's draws.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "renderer/svg/crossfade_timing.h"
#include "renderer/svg/svg_clock_scissor.h"

namespace vantorell::renderer {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Zero-length fades are finished even at negative elapsed time. A 500 ms fade finishes at exactly
// 500 ms and not one nanosecond before. 18'000'000'000'000'000 ms is 1.8e22 ns, far above the
// int64 maximum of about 9.2e18.
TEST(CrossfadeTimingTest, FinishedAtItsDuration) {
    const struct {
        nanoseconds elapsed;
        std::uint64_t fade_ms;
        bool finished;
    } cases[] = {
        {nanoseconds(0), 0, true},
        {nanoseconds(-5), 0, true},
        {milliseconds(499), 500, false},
        {milliseconds(500) - nanoseconds(1), 500, false},
        {milliseconds(500), 500, true},
        {milliseconds(501), 500, true},
        // Fades far beyond what a nanosecond count can hold are simply never over.
        {nanoseconds(std::numeric_limits<std::int64_t>::max()),
         std::numeric_limits<std::uint64_t>::max(), false},
        {milliseconds(1), 18'000'000'000'000'000ull, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crossfade_finished(c.elapsed, FadeDuration(c.fade_ms)), c.finished)
            << c.elapsed.count() << "ns of " << c.fade_ms << "ms";
    }
}

// Opacity falls linearly as 1 - elapsed / fade, so 250 of 1000 ms gives 0.75. It is held at 1
// before the start and at 0 after the end, and a zero-length fade gives 0 at any time.
TEST(CrossfadeTimingTest, OpacityFallsFromOneToZero) {
    const struct {
        nanoseconds elapsed;
        std::uint64_t fade_ms;
        float opacity;
    } cases[] = {
        {milliseconds(0), 1000, 1.0f},    {milliseconds(250), 1000, 0.75f},
        {milliseconds(500), 1000, 0.5f},  {milliseconds(1000), 1000, 0.0f},
        {milliseconds(3000), 1000, 0.0f}, {nanoseconds(-1), 1000, 1.0f},
        {milliseconds(0), 0, 0.0f},       {milliseconds(7), 0, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(crossfade_opacity(c.elapsed, FadeDuration(c.fade_ms)), c.opacity)
            << c.elapsed.count() << "ns of " << c.fade_ms << "ms";
    }
    // 1 ms of the largest fade is a vanishing fraction, so the result must stay just under or at
    // 1; a wrapped or overflowed duration would land outside this range.
    const float huge =
        crossfade_opacity(milliseconds(1), FadeDuration(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_GT(huge, 0.99f);
    EXPECT_LE(huge, 1.0f);
}

// A 1080 x 1080 area centred in a 1920 x 1080 window: (1920 - 1080) / 2 = 420 on each side, full
// height.
TEST(ScissorTest, ContentRectIsCentred) {
    const FloatRect rect = content_rect(1080, 1080, 1920, 1080);
    EXPECT_EQ(rect.left, 420.0f);
    EXPECT_EQ(rect.top, 0.0f);
    EXPECT_EQ(rect.right, 1500.0f);
    EXPECT_EQ(rect.bottom, 1080.0f);
}

// The rectangle is turned about the pivot and its axis-aligned bounds returned; 90 degrees points
// the hand right on screen, and 450 is a full turn more than 90.
TEST(ScissorTest, ATurnedBoxCoversTheTurnedInk) {
    // A hand pointing up from the pivot (100, 100): 10 wide, 60 long.
    const FloatRect up{95, 40, 105, 100};
    const struct {
        float degrees;
        FloatRect expected;
    } cases[] = {
        {0, {95, 40, 105, 100}},    {90, {100, 95, 160, 105}},  // points right
        {180, {95, 100, 105, 160}},                             // points down
        {-90, {40, 95, 100, 105}},                              // points left
        {450, {100, 95, 160, 105}},
    };
    for (const auto& c : cases) {
        const FloatRect turned = turned_box(up, 100, 100, c.degrees);
        EXPECT_NEAR(turned.left, c.expected.left, 1e-3) << c.degrees;
        EXPECT_NEAR(turned.top, c.expected.top, 1e-3) << c.degrees;
        EXPECT_NEAR(turned.right, c.expected.right, 1e-3) << c.degrees;
        EXPECT_NEAR(turned.bottom, c.expected.bottom, 1e-3) << c.degrees;
    }
    // At 45 degrees the right edge is the pivot plus 60 / √2 for the length plus 5 / √2 for half
    // the width: 100 + 42.43 + 3.54 ≈ 145.96.
    const FloatRect diagonal = turned_box(up, 100, 100, 45);
    EXPECT_NEAR(diagonal.right, 100 + 60 / std::sqrt(2.0f) + 5 / std::sqrt(2.0f), 1e-3);
}

// Results read as x, y, width, height. For the first case, floor 10.5 less a 1-pixel margin gives
// x 9, and ceil 30.2 plus 1 gives 32, so the width is 23. Edges are clipped to the 100 x 100
// window, a rectangle wholly outside gives all zeros, and a NaN left edge counts as 0.
TEST(ScissorTest, WholePixelsWithAMarginInsideTheWindow) {
    const struct {
        FloatRect rect;
        PixelRect expected;
    } cases[] = {
        {{10.5f, 20.0f, 30.2f, 40.0f}, {9, 19, 23, 22}},
        {{-50, -50, 5, 5}, {0, 0, 6, 6}},
        {{90, 90, 500, 500}, {89, 89, 11, 11}},
        {{200, 200, 300, 300}, {0, 0, 0, 0}},  // outside
        {{NAN, 0, 10, 10}, {0, 0, 11, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scissor_of(c.rect, 100, 100), c.expected) << c.rect.left << "," << c.rect.top;
    }
}

}  // namespace
}  // namespace vantorell::renderer
