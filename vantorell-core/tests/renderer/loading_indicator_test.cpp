// The loading indicator: its eased angle, the SVG it draws, its pace of at most one frame per
// 16 ms, a surface that cannot be acquired, and what reaches the surface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "gpu_harness.h"
#include "monotonic_clock.h"
#include "renderer/offscreen_surface.h"
#include "renderer/svg/loading_indicator.h"
#include "renderer/svg/pipelines.h"
#include "svg/rasterize.h"
#include "svg/render_tree.h"

namespace vantorell::renderer {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::near_colour;
using ::testing::Not;
using testing::Rgba;

// Matches may overlap because the search resumes one character past the start of each match: "aa"
// is found twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

// Traced from the table: the angle holds at 0 until 300 ms and a cycle lasts 2200 ms. 1400 ms is
// 300 + 1100, the middle of the first cycle; 2500 ms is 300 + 2200, the start of the second; 3600
// ms is again its middle.
TEST(LoadingAngle, StandsStillThenTurnsAnEasedCycleEvery2200Milliseconds) {
    struct Case {
        std::chrono::nanoseconds t;
        const char* middle;
    };
    const Case cases[] = {
        {0ns, "0.0"},      {299ms, "0.0"}, {300ms, "0.0"},
        {1400ms, "180.0"},  // halfway through the first cycle: the curve is symmetric
        {2500ms, "0.0"},    // the second cycle starts again from 0
        {3600ms, "180.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loading_angle_text(loading_angle(c.t)), c.middle) << c.t.count();
    }
    // Eased: behind a steady turn early in the cycle, and symmetric about its middle.
    EXPECT_LT(loading_angle(300ms + 220ms), 36.0f);
    // 500 ms and 1700 ms into the cycle lie equally far from its middle at 1100 ms, so a curve
    // symmetric about that middle gives angles summing to 360.
    EXPECT_NEAR(loading_angle(300ms + 500ms) + loading_angle(300ms + 1700ms), 360.0f, 0.5f);
}

TEST(LoadingAngle, StaysWithinOneTurnOverASweep) {
    // Seven seconds covers the 300 ms pause and three full cycles, and a 3 ms step avoids landing
    // only on the round times that the table above checks.
    for (auto t = 0ns; t < 7s; t += 3ms) {
        const float a = loading_angle(t);
        ASSERT_GE(a, 0.0f) << t.count();
        ASSERT_LE(a, 360.0f) << t.count();
    }
}

// 0.25 and 0.75 are exact in binary, so they are true ties: 0.2 and 0.8 show ties going to the
// even digit. -0.0 keeps its sign, and 359.96 rounds up to 360.0.
TEST(LoadingAngleText, OneDecimalTiesToEvenAndAMinusZero) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.0"},      {-0.0f, "-0.0"},       {0.25f, "0.2"},
        {0.75f, "0.8"},     {-0.25f, "-0.2"},      {12.34f, "12.3"},
        {359.96f, "360.0"}, {179.99998f, "180.0"}, {-180.0f, "-180.0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(loading_angle_text(value), text) << value;
}

// Substitution fills each placeholder at a single place in the text, so it must occur exactly
// once; the three ring colours likewise appear once each.
TEST(LoadingSvg, HoldsEachPlaceholderOnceAndNoText) {
    EXPECT_EQ(occurrences(LOADING_SVG, "{MIDDLE}"), 1u);
    EXPECT_EQ(occurrences(LOADING_SVG, "{OUTER}"), 1u);
    EXPECT_THAT(LOADING_SVG, HasSubstr("viewBox=\"0 0 1300 1300\""));
    EXPECT_THAT(LOADING_SVG, HasSubstr("transform=\"translate(447.92 475.03)\""));
    EXPECT_THAT(LOADING_SVG, Not(HasSubstr("<text")));
    for (const char* colour : {"#0F98B7", "#00C0E8", "#1C7592"}) {
        EXPECT_EQ(occurrences(LOADING_SVG, colour), 1u) << colour;
    }
}

// The two rings get the angle and its negation, which is why "-0.0" appears at rest. No "{" left
// means no placeholder was missed, and the parse checks that the viewBox gives a 1300 by 1300
// tree.
TEST(LoadingSvg, ParsesAfterSubstitutionWithTheRingsTurnedApart) {
    const std::string still = loading_svg_at(loading_angle(0ns));
    EXPECT_THAT(still, HasSubstr("rotate(0.0 202.08 174.97)"));
    EXPECT_THAT(still, HasSubstr("rotate(-0.0 202.08 174.97)"));
    EXPECT_THAT(still, Not(HasSubstr("{")));

    const std::string turned = loading_svg_at(loading_angle(1400ms));
    EXPECT_THAT(turned, HasSubstr("rotate(180.0 202.08 174.97)"));
    EXPECT_THAT(turned, HasSubstr("rotate(-180.0 202.08 174.97)"));
    auto tree = svg::parse_svg_without_fonts(turned);
    ASSERT_TRUE(tree.ok()) << tree.error();
    EXPECT_EQ(tree->width(), 1300.0f);
    EXPECT_EQ(tree->height(), 1300.0f);
}

class LoadingIndicatorTest : public testing::GpuTest {
protected:
    // 390 / 1300 = 0.3, so a distance of d canvas units covers 0.3 × d pixels.
    static constexpr std::uint32_t SIDE = 390;  // 0.3 pixels per unit of the emblem's canvas

    // The pipelines and the offscreen surface both use RGBA8Unorm. The clock starts at one hour
    // and the tests only move it forward with advance or set.
    void SetUp() override {
        GpuTest::SetUp();
        pipelines_ = std::make_shared<const ClockPipelines>(
            create_pipelines(gpu().device, WGPUTextureFormat_RGBA8Unorm));
        surface_ = std::make_shared<OffscreenSurface>();
        SurfaceConfig config;
        config.format = WGPUTextureFormat_RGBA8Unorm;
        config.width = SIDE;
        config.height = SIDE;
        surface_->configure(gpu().device, config);
        clock_ = std::make_shared<TestClock>(MonotonicClock::Instant(1h));
    }

    LoadingIndicator make_indicator() const {
        return LoadingIndicator(SIDE, SIDE, gpu().device, gpu().queue, surface_, pipelines_,
                                clock_);
    }

    // Reads back the whole SIDE by SIDE texture that the offscreen surface currently holds.
    testing::Pixels surface_pixels() const {
        testing::Target target;
        target.texture = surface_->texture();
        target.width = SIDE;
        target.height = SIDE;
        return read_back(target);
    }

    std::shared_ptr<const ClockPipelines> pipelines_;
    std::shared_ptr<OffscreenSurface> surface_;
    std::shared_ptr<TestClock> clock_;
};

// The acquire count still being 1 after the 15 ms call shows the deadline is checked before the
// surface is asked for a texture. A call exactly at the deadline, 16 ms, draws.
TEST_F(LoadingIndicatorTest, PresentsAtMostOneFrameEvery16Milliseconds) {
    LoadingIndicator indicator = make_indicator();
    EXPECT_EQ(indicator.last_frame(), std::nullopt);
    EXPECT_EQ(indicator.next_deadline(), std::nullopt);

    const auto start = clock_->now();
    indicator.draw_frame();
    EXPECT_EQ(surface_->present_count(), 1u);
    EXPECT_EQ(indicator.last_frame(), start);
    EXPECT_EQ(indicator.next_deadline(), start + 16ms);

    clock_->advance(15ms);
    indicator.draw_frame();
    EXPECT_EQ(surface_->present_count(), 1u);
    EXPECT_EQ(surface_->acquire_count(), 1u);

    clock_->advance(1ms);
    indicator.draw_frame();
    EXPECT_EQ(surface_->present_count(), 2u);
    EXPECT_EQ(indicator.last_frame(), start + 16ms);
}

// Traced: the failure at +20 ms leaves last_frame at start and sets the deadline to +20 + 16 =
// +36. The call at +22 ms comes before that deadline yet still tries, moving the deadline to +38.
TEST_F(LoadingIndicatorTest, AFailedAcquisitionPresentsNothingAndMovesTheDeadlineOn) {
    LoadingIndicator indicator = make_indicator();
    const auto start = clock_->now();
    indicator.draw_frame();
    ASSERT_EQ(surface_->present_count(), 1u);

    surface_->fail_acquisitions(WGPUSurfaceGetCurrentTextureStatus_Outdated);
    clock_->advance(20ms);
    indicator.draw_frame();
    EXPECT_EQ(surface_->present_count(), 1u);
    EXPECT_EQ(surface_->configure_count(), 1u);  // not reconfigured
    EXPECT_EQ(indicator.last_frame(), start);
    EXPECT_EQ(indicator.next_deadline(), start + 20ms + 16ms);

    // The next call tries again at once, and the deadline follows the latest attempt.
    clock_->advance(2ms);
    indicator.draw_frame();
    EXPECT_EQ(surface_->failed_acquire_count(), 2u);
    EXPECT_EQ(indicator.next_deadline(), start + 22ms + 16ms);

    // This success happens at the same clock time, +22 ms, so last_frame becomes +22 and the
    // deadline stays at +22 + 16.
    surface_->fail_acquisitions(std::nullopt);
    indicator.draw_frame();
    EXPECT_EQ(surface_->present_count(), 2u);
    EXPECT_EQ(indicator.last_frame(), start + 22ms);
    EXPECT_EQ(indicator.next_deadline(), start + 22ms + 16ms);
}

// The deadline still moves to now + 16 ms, although no frame was ever shown.
TEST_F(LoadingIndicatorTest, AFirstFrameThatFailsLeavesNoLastFrame) {
    surface_->fail_acquisitions(WGPUSurfaceGetCurrentTextureStatus_Lost);
    LoadingIndicator indicator = make_indicator();
    indicator.draw_frame();
    EXPECT_EQ(indicator.last_frame(), std::nullopt);
    EXPECT_EQ(indicator.next_deadline(), clock_->now() + 16ms);
    EXPECT_EQ(surface_->present_count(), 0u);
}

// The rasteriser is passed in as a callback, so the test can make it fail and count its calls
// through attempts.
TEST_F(LoadingIndicatorTest, ALastingRasterFailureIsLoggedOnceARun) {
    bool failing = true;
    int attempts = 0;
    LoadingIndicator indicator(
        SIDE, SIDE, gpu().device, gpu().queue, surface_, pipelines_, clock_,
        [&](std::string_view svg, std::uint32_t width, std::uint32_t height) -> Result<Pixmap> {
            ++attempts;
            if (failing) return make_error("Failed to create pixmap");
            return svg::rasterize_svg(svg, width, height);
        });
    struct Frame {
        std::chrono::milliseconds at;  // since the start; the rings turn from 300 ms on
        bool fails;
        std::size_t presented;  // frames presented so far
        std::size_t errors;     // error lines so far
    };
    // One error is logged per run of failures: the first failure of a run logs, repeats stay
    // quiet, and a presented frame ends the run. That gives errors at 0, 1400 and 1448 ms, three
    // in all.
    const Frame frames[] = {
        {0ms, true, 0, 1},      {16ms, true, 0, 1},    {32ms, true, 0, 1},
        {48ms, false, 1, 1},    // a presented frame ends the run
        {1400ms, true, 1, 2},   {1416ms, true, 1, 2},  {1432ms, false, 2, 2},
        {1448ms, true, 2, 3},
    };
    const auto start = clock_->now();
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.at.count());
        clock_->set(start + frame.at);
        failing = frame.fails;
        const int attempted = attempts;
        indicator.draw_frame();
        // Each time in the table is at least 16 ms after the one before, so every call is due and
        // reaches the rasteriser.
        EXPECT_EQ(attempts, attempted + 1);  // every due frame tries again
        EXPECT_EQ(surface_->present_count(), frame.presented);
        EXPECT_EQ(gpu_errors().size(), frame.errors);
    }
    EXPECT_EQ(take_gpu_errors(),
              std::vector<std::string>(3, "vantorell_core::renderer::svg::loading: Loading "
                                          "indicator not drawn: Failed to create pixmap"));
}

TEST_F(LoadingIndicatorTest, DrawsTheRingsCentredOnTheDarkGround) {
    LoadingIndicator indicator = make_indicator();
    indicator.draw_frame();
    const testing::Pixels pixels = surface_pixels();
    // 0.008 × 255 ≈ 2.04 and 0.01 × 255 = 2.55, which give 2 and 3.
    const Rgba ground{2, 2, 3, 255};  // 0.008, 0.008, 0.01
    for (const auto& [x, y] :
         {std::pair{0u, 0u}, {SIDE - 1, 0u}, {0u, SIDE - 1}, {SIDE - 1, SIDE - 1}}) {
        EXPECT_TRUE(near_colour(pixels.at(x, y), ground, 1)) << x << "," << y;
    }
    // Left of the centre at rest: the central arc, the middle ring, the outer ring.
    const std::uint32_t c = SIDE / 2;
    EXPECT_TRUE(near_colour(pixels.at(c - 17, c), Rgba{0x00, 0xC0, 0xE8, 255}, 2));
    EXPECT_TRUE(near_colour(pixels.at(c - 31, c), Rgba{0x0F, 0x98, 0xB7, 255}, 2));
    EXPECT_TRUE(near_colour(pixels.at(c - 48, c), Rgba{0x1C, 0x75, 0x92, 255}, 2));
    // The centre itself is open ground.
    EXPECT_TRUE(near_colour(pixels.at(c, c), ground, 1));
}

// 20 ms lies inside the 300 ms pause, so the picture must match byte for byte. 20 + 1380 = 1400 ms
// is the middle of the first cycle, with the rings at 180 degrees.
TEST_F(LoadingIndicatorTest, EachFrameShowsTheRingsAtItsOwnTime) {
    LoadingIndicator indicator = make_indicator();
    indicator.draw_frame();
    const testing::Pixels at_rest = surface_pixels();

    // Still standing 20 ms in: the same picture.
    clock_->advance(20ms);
    indicator.draw_frame();
    ASSERT_EQ(surface_->present_count(), 2u);
    EXPECT_EQ(surface_pixels().bytes, at_rest.bytes);

    // Half a cycle after the pause the rings have turned half a turn each.
    clock_->advance(1380ms);
    indicator.draw_frame();
    ASSERT_EQ(surface_->present_count(), 3u);
    EXPECT_NE(surface_pixels().bytes, at_rest.bytes);
}

}  // namespace
}  // namespace vantorell::renderer
