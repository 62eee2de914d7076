// The SVG clock's frames on an offscreen surface: hands, the full-size background, the
// cross-fade between looks, resizes and failed acquisitions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "svg/rasterize.h"
#include "svg_clock_fixture.h"

namespace vantorell::renderer::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The default background fill "#204060" of test_face, as opaque bytes; pixels outside the hand
// should read this within a small tolerance.
constexpr Rgba kBackground = {0x20, 0x40, 0x60, 255};
// The hand's fill "#ff0000" and the red half-minute of colour_face.
constexpr Rgba kRed = {255, 0, 0, 255};
// The "#0000ff" look that colour_face takes from the thirtieth second on.
constexpr Rgba kBlue = {0, 0, 255, 255};

// The background turns from red to blue at the half minute.
std::string colour_face(const std::string& fade, const std::string& size = "100") {
    // The fill targets the ids "bg frame" and is red before second 30 and blue after. `fade` is
    // pasted into the tag as raw attribute text, so callers pass it with its leading space, such
    // as " fade=\"1000\"", or "" for no fade. `size` goes into the metadata's size attribute.
    return test_face(
        "<fill id=\"bg frame\" value=\"if($second lt 30, #ff0000, #0000ff)\"" + fade + "/>", "",
        size);
}

// A frame of the red look, then the frames that ask for the blue one and take it in.
void take_blue_look(SvgClockRenderer& renderer, TestSpawner& spawner) {
    // Draws the red look at second 10. On a fresh renderer, this first frame also queues the
    // full-size background job.
    renderer.render(at(0, 0, 10));
    // Second 40 changes the evaluated fill, which queues a restyle job for the blue look.
    renderer.render(at(0, 0, 40));
    // Runs every queued job, the background and the restyle alike.
    spawner.run_all();
    // The same instant again, so this frame only takes in the finished jobs.
    renderer.render(at(0, 0, 40));
}

// "$hour * 30" turns the hand 90 degrees at three o'clock. The upright rect (x 46..54, y 10..50)
// then lies roughly over x 50..90 and y 46..54 about the pivot (50, 50), so (75, 50) is red. (50,
// 25), where the hand pointed at noon, shows the background.
TEST_F(SvgClockTest, AtThreeTheHourHandPointsRightOverItsBackground) {
    SvgClockRenderer& renderer = make_renderer(hand_face("$hour * 30"));
    renderer.render(at(3, 0, 0));
    const Pixels pixels = frame();
    EXPECT_TRUE(near_colour(pixels.at(75, 50), kRed, 2)) << describe(pixels.at(75, 50));
    EXPECT_TRUE(near_colour(pixels.at(50, 25), kBackground, 2)) << describe(pixels.at(50, 25));
    EXPECT_TRUE(near_colour(pixels.at(25, 50), kBackground, 2)) << describe(pixels.at(25, 50));
    // At 0:00 the angle is 0, so the hand covers (50, 25) again and leaves (75, 50) to the
    // background.
    renderer.render(at(0, 0, 0));
    EXPECT_TRUE(near_colour(frame().at(50, 25), kRed, 2));
    EXPECT_TRUE(near_colour(frame().at(75, 50), kBackground, 2));
}

// The hand's frames with and without its scissor, at several angles.
void expect_clipped_as_whole(SvgClockRenderer& renderer, const SvgClockRenderer::State& state,
                             const std::function<Pixels()>& frame, const std::string& label) {
    // The scissors' pixel rects are computed for the size the state is configured to, which
    // changes after a resize.
    const std::uint32_t width = state.config.width;
    const std::uint32_t height = state.config.height;
    // Each element renderer needs a matching scissor slot, and the first, the hand, must have one
    // for this check to mean anything.
    ASSERT_EQ(state.scissors.size(), state.renderers.size()) << label;
    ASSERT_TRUE(state.scissors[0].has_value()) << label;
    // At minute * 6, these minutes give the angles 0, 42, 90, 228 and 312 degrees, covering each
    // quadrant and the two axes.
    for (std::uint32_t minute : {0u, 7u, 15u, 38u, 52u}) {
        renderer.render(at(0, minute, 0));
        const Pixels clipped = frame();
        const PixelRect rect = hand_scissor_at(*state.scissors[0], at(0, minute, 0), width, height);
        // A scissor covering half the window or more would make the clipping check trivial. For
        // example, the hand's upright box at 100 x 100 is far below the 5000-pixel limit.
        EXPECT_LT(rect.width * rect.height, width * height / 2) << label << " minute " << minute;
        // The same frame unclipped.
        const HandScissors kept = state.scissors;
        // Clearing the scissors through const_cast draws the same instant unclipped. The scissors
        // are restored afterwards so later frames and checks use them again.
        const_cast<SvgClockRenderer::State&>(state).scissors.clear();
        renderer.render(at(0, minute, 0));
        const Pixels whole = frame();
        const_cast<SvgClockRenderer::State&>(state).scissors = kept;
        // An exact byte comparison: the scissor may only skip pixels the hand would not have
        // touched.
        EXPECT_EQ(clipped.bytes, whole.bytes) << label << " minute " << minute;
    }
}

// The scissors are mapped from the boxes the start-up and restyle workers measured: taken in
// and resized, the clock measures nothing again.
TEST_F(SvgClockTest, AHandIsClippedToItsTurnedBoxWithTheSamePixels) {
    // About the middle of a square window, and about an off-centre pivot in a wide one.
    const struct {
        std::string face;
        std::uint32_t width;
        std::uint32_t height;
    } cases[] = {
        {hand_face("$minute * 6"), 100, 100},
        {test_face("<rotate id=\"hand\" value=\"$minute * 6\" center-x=\"30\" center-y=\"70\"/>",
                   "<g id=\"hand\"><rect x=\"27\" y=\"20\" width=\"6\" height=\"50\" "
                   "fill=\"#ff0000\"/></g>"),
         160, 90},
        // Measured through images, reaching beyond the drawing.
        {test_face("<rotate id=\"hand\" value=\"$minute * 6\" center-x=\"50\" center-y=\"50\"/>",
                   "<g id=\"hand\" opacity=\"0.9\"><rect x=\"46\" y=\"-20\" width=\"8\" "
                   "height=\"70\" fill=\"#ff0000\"/></g>"),
         100, 100},
    };
    // Wraps the fixture's frame() as the std::function the helper takes.
    const auto pixels = [&] { return frame(); };
    for (const auto& c : cases) {
        // The label, such as "160x90", tells the failing case apart in messages.
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        SvgClockRenderer& renderer = make_renderer(c.face, c.width, c.height);
        expect_clipped_as_whole(renderer, state(), pixels, label);
        // The window becomes, for example, 150 x 120 from 100 x 100, or 240 x 110 from 160 x 90,
        // so the scissors are checked after remapping.
        renderer.resize(c.width * 3 / 2, c.height + 20);
        expect_clipped_as_whole(renderer, state(), pixels, label + " resized");
    }
    // A new look's scissors come with it.
    SvgClockRenderer& renderer = make_renderer(
        test_face("<fill id=\"bg\" value=\"if($second lt 30, #204060, #0000ff)\"/>"
                  "<rotate id=\"hand\" value=\"$minute * 6\" center-x=\"50\" center-y=\"50\"/>",
                  "<g id=\"hand\"><rect x=\"46\" y=\"10\" width=\"8\" height=\"40\" "
                  "fill=\"#ff0000\"/></g>"));
    // The bg fill keeps "#204060" before second 30 and turns blue at 40, so this frame queues a
    // restyle.
    renderer.render(at(0, 0, 40));
    spawner_->run_all();
    renderer.render(at(0, 0, 40));
    // The restyle has been taken in, so the scissors checked next come from the new look.
    ASSERT_FALSE(state().restyle_job.has_value());
    expect_clipped_as_whole(renderer, state(), pixels, "restyled");
}

TEST_F(SvgClockTest, TheFirstFrameStartsTheFullSizeBackgroundWhichEqualsACpuRaster) {
    const std::string face =
        test_face("", "<circle cx=\"50\" cy=\"40\" r=\"30\" fill=\"#e0c020\"/>");
    // At 120 x 120, the first texture is a 40-pixel-wide preview; the full-size image comes from a
    // worker.
    SvgClockRenderer& renderer = make_renderer(face, 120, 120);
    EXPECT_TRUE(state().full_size_needed);
    EXPECT_EQ(wgpuTextureGetWidth(state().background.texture.get()), 40u);  // the preview
    // The first frame clears full_size_needed and queues the one background job.
    renderer.render(at(0, 0, 10));
    EXPECT_FALSE(state().full_size_needed);
    ASSERT_TRUE(state().background_job.has_value());
    EXPECT_THAT(messages(log::Level::Debug), Contains("Rendering full size background 120x120..."));
    ASSERT_EQ(spawner_->queued(), 1u);
    spawner_->run_all();
    // The 40 ms on the test clock between the job's start and the frame that takes it in is the
    // time the log reports.
    clock_->advance(milliseconds(40));
    renderer.render(at(0, 0, 10));
    EXPECT_FALSE(state().background_job.has_value());
    EXPECT_THAT(messages(log::Level::Info),
                Contains("Full size background ready 40ms after the preview"));
    EXPECT_EQ(wgpuTextureGetWidth(state().background.texture.get()), 120u);

    // A CPU rasterization of the same background SVG at full size is the reference for the GPU
    // frame.
    auto raster = svg::rasterize_svg(state().background_svg, 120, 120);
    ASSERT_TRUE(raster.ok());
    const Pixels pixels = frame();
    // The badge lies at the bottom; the rows above it are the background alone.
    for (std::uint32_t y = 0; y < 90; ++y) {
        for (std::uint32_t x = 0; x < 120; ++x) {
            // The raster is RGBA and row-major, four bytes per pixel. For example, (x 10, y 2)
            // starts at byte (2 * 120 + 10) * 4 = 1000.
            const auto* expected = &raster->data()[(std::size_t{y} * 120 + x) * 4];
            // Allows one step per channel for differences between the GPU and the CPU rasterizer.
            ASSERT_TRUE(near_colour(pixels.at(x, y),
                                    Rgba{expected[0], expected[1], expected[2], expected[3]}, 1))
                << x << "," << y << ": " << describe(pixels.at(x, y));
        }
    }
    // No second job without a resize.
    renderer.render(at(0, 0, 11));
    // A frame at an unchanged size queues no further background job, so only two jobs were ever
    // spawned.
    EXPECT_EQ(spawner_->spawned(), 2u);  // start-up and the one background
}

TEST_F(SvgClockTest, ARestyleWithAFadeCrossFadesAndEndsAtItsDuration) {
    // The new look should replace the old one over a 1000 ms cross-fade.
    SvgClockRenderer& renderer = make_renderer(colour_face(" fade=\"1000\""));
    renderer.render(at(0, 0, 10));
    EXPECT_TRUE(near_colour(frame().at(50, 20), kRed, 1));
    renderer.render(at(0, 0, 40));
    EXPECT_THAT(messages(log::Level::Info),
                Contains("The style of the clock changed, drawing it again"));
    ASSERT_TRUE(state().restyle_job.has_value());
    // The background job is queued from the first frame at second 10; the restyle is queued from
    // the frame at second 40.
    spawner_->run_all();  // the background job and the restyle
    // The 250 ms advanced here is what the "New style drawn in 250ms" message reports.
    clock_->advance(milliseconds(250));
    renderer.render(at(0, 0, 40));
    // Taking in the new look starts a cross-fade, and the still-running background job of the old
    // look is dropped.
    ASSERT_TRUE(state().crossfade.has_value());
    EXPECT_FALSE(state().background_job.has_value());  // cancelled by the new look
    EXPECT_THAT(messages(log::Level::Debug), Contains("The old style fades out in 1s"));
    EXPECT_THAT(messages(log::Level::Info), Contains("New style drawn in 250ms"));
    // At the fade's first frame the old red frame is still fully shown.
    EXPECT_TRUE(near_colour(frame().at(50, 20), kRed, 1)) << describe(frame().at(50, 20));
    // During a fade, the renderer asks for frames 16 ms after the last one.
    EXPECT_EQ(renderer.next_redraw(), state().last_frame + milliseconds(16));

    // 500 of 1000 ms: half of each colour. 255 * 0.5 = 127.5, seen as 128 red and 127 blue within
    // 2.
    clock_->advance(milliseconds(500));
    renderer.render(at(0, 0, 40));
    EXPECT_TRUE(near_colour(frame().at(50, 20), Rgba{128, 0, 127, 255}, 2))
        << describe(frame().at(50, 20));
    EXPECT_EQ(renderer.next_redraw(), state().last_frame + milliseconds(16));
    // The fade only blends two frames, so it queues no style evaluation.
    EXPECT_EQ(spawner_->queued(), 0u);  // no evaluation during the fade

    // At 999 ms the fade still runs; it ends on the frame where 1000 ms have passed.
    clock_->advance(milliseconds(499));
    renderer.render(at(0, 0, 40));
    EXPECT_TRUE(state().crossfade.has_value());
    clock_->advance(milliseconds(1));
    renderer.render(at(0, 0, 40));
    EXPECT_FALSE(state().crossfade.has_value());
    EXPECT_TRUE(near_colour(frame().at(50, 20), kBlue, 1));
    // With the fade over and nothing moving, no redraw is requested before the next tick.
    EXPECT_EQ(renderer.next_redraw(), std::nullopt);
}

TEST_F(SvgClockTest, AFadeBeyondANanosecondCountIsPrintedAndComparedWhole) {
    // 18446744073709551 ms: longer than 2^63 nanoseconds.
    SvgClockRenderer& renderer = make_renderer(colour_face(" fade=\"18446744073709551\""));
    // Going by the comment above, a fade this long cannot be held as a nanosecond count. It must
    // still be printed and compared without wrapping.
    take_blue_look(renderer, *spawner_);
    ASSERT_TRUE(state().crossfade.has_value());
    EXPECT_THAT(messages(log::Level::Debug),
                Contains("The old style fades out in 18446744073709.551s"));
    // One year is about 3.15e10 ms, a tiny fraction of the fade, so the fade keeps running and the
    // old red frame still shows.
    clock_->advance(std::chrono::hours(24 * 365));
    renderer.render(at(0, 0, 40));
    EXPECT_TRUE(state().crossfade.has_value());
    EXPECT_TRUE(near_colour(frame().at(50, 20), kRed, 1)) << describe(frame().at(50, 20));
}

TEST_F(SvgClockTest, ANewContentSizeReplacesTheLookAtOnce) {
    // The content size is 100 before second 30 and 50 after, so the new look changes the content
    // size.
    const std::string face = test_face(
        "<fill id=\"bg frame\" value=\"if($second lt 30, #ff0000, #0000ff)\" fade=\"1000\"/>", "",
        "if($second lt 30, 100, 50)");
    SvgClockRenderer& renderer = make_renderer(face);
    take_blue_look(renderer, *spawner_);
    // Because the content size changed, the new look replaces the old one at once, without a
    // cross-fade, even though a fade of 1000 ms was given.
    EXPECT_FALSE(state().crossfade.has_value());
    EXPECT_EQ(state().content_size, (PixelSize{50, 50}));
    EXPECT_EQ(renderer.next_redraw(), std::nullopt);
    const Pixels pixels = frame();
    // The 50 x 50 content sits in the middle of the 100 x 100 window, over 25..75 on each axis.
    // (50, 50) is inside it, and (10, 10) is outside, where the frame is exactly black.
    EXPECT_TRUE(near_colour(pixels.at(50, 50), kBlue, 1));
    EXPECT_TRUE(near_colour(pixels.at(10, 10), Rgba{0, 0, 0, 255}, 0))
        << describe(pixels.at(10, 10));
}

TEST_F(SvgClockTest, AZeroFadeGivesOneFrameAtOpacityZero) {
    // A fade of zero still creates a cross-fade, though it only lasts one frame.
    SvgClockRenderer& renderer = make_renderer(colour_face(" fade=\"0\""));
    take_blue_look(renderer, *spawner_);
    ASSERT_TRUE(state().crossfade.has_value());
    // At zero length, the first fade frame already shows only the new look.
    EXPECT_TRUE(near_colour(frame().at(50, 20), kBlue, 1));
    EXPECT_EQ(renderer.next_redraw(), state().last_frame + milliseconds(16));
    renderer.render(at(0, 0, 40));
    // The next frame sees the fade's zero duration passed and ends it.
    EXPECT_FALSE(state().crossfade.has_value());
    EXPECT_TRUE(near_colour(frame().at(50, 20), kBlue, 1));
}

TEST_F(SvgClockTest, TheFirstFrameStartsTheBackgroundJobAlsoWithARestyle) {
    // Without a fade attribute, the new look replaces the old without a cross-fade.
    SvgClockRenderer& renderer = make_renderer(colour_face(""));
    renderer.render(at(0, 0, 40));  // the first look was red
    EXPECT_TRUE(state().background_job.has_value());
    EXPECT_TRUE(state().restyle_job.has_value());
    // The first frame queues both the background job and the restyle, because the first look was
    // evaluated at second 10 and this frame is at second 40.
    EXPECT_EQ(spawner_->queued(), 2u);
    spawner_->run_all();
    renderer.render(at(0, 0, 40));
    EXPECT_FALSE(state().restyle_job.has_value());
    EXPECT_FALSE(state().background_job.has_value());
    EXPECT_FALSE(state().crossfade.has_value());
    EXPECT_TRUE(near_colour(frame().at(50, 20), kBlue, 1));
    // When the new look is taken in alongside the background job, the background job's result is
    // never reported as ready.
    EXPECT_THAT(messages(log::Level::Info),
                ::testing::Not(Contains(StartsWith("Full size background ready"))));
}

TEST_F(SvgClockTest, EachJobKindMeasuresItsOwnStart) {
    SvgClockRenderer& renderer = make_renderer(colour_face(""));
    // Both job times are measured on the test clock from the frame that queued each job.
    renderer.render(at(0, 0, 10));  // background job at +0
    clock_->advance(milliseconds(100));
    renderer.render(at(0, 0, 40));  // restyle at +100
    // Jobs run in queue order, so the background job runs before the restyle.
    spawner_->run_next();           // the background
    clock_->advance(milliseconds(30));
    renderer.render(at(0, 0, 40));
    EXPECT_THAT(messages(log::Level::Info),
                Contains("Full size background ready 130ms after the preview"));
    spawner_->run_next();  // the restyle
    clock_->advance(milliseconds(20));
    renderer.render(at(0, 0, 40));
    // The restyle started at +100 and is taken in at +150, so it reports 50 ms rather than the 150
    // ms since the background job started.
    EXPECT_THAT(messages(log::Level::Info), Contains("New style drawn in 50ms"));
}

TEST_F(SvgClockTest, AResizeDuringARestyleCancelsItAndTheNextFrameStartsAnotherWithoutAFade) {
    SvgClockRenderer& renderer = make_renderer(colour_face(" fade=\"1000\""));
    renderer.render(at(0, 0, 10));
    renderer.render(at(0, 0, 40));
    ASSERT_TRUE(state().restyle_job.has_value());
    // The resize cancels the pending restyle. It also forgets the last evaluated values, so the
    // next frame evaluates again. It marks the full-size background as needed.
    renderer.resize(80, 60);
    EXPECT_FALSE(state().restyle_job.has_value());
    EXPECT_FALSE(state().style.last_values().has_value());
    EXPECT_TRUE(state().full_size_needed);
    EXPECT_THAT(messages(log::Level::Info),
                Contains(StartsWith("Resize: background preview took ")));
    EXPECT_THAT(messages(log::Level::Info),
                Contains(StartsWith("Resize: element renderers took ")));
    EXPECT_THAT(messages(log::Level::Info), Contains(StartsWith("Resize: total ")));
    // Discards jobs still in the queue, so the next frame's jobs are counted fresh.
    spawner_->drop_all();
    renderer.render(at(0, 0, 40));
    ASSERT_TRUE(state().restyle_job.has_value());
    ASSERT_TRUE(state().background_job.has_value());
    spawner_->run_all();
    renderer.render(at(0, 0, 40));
    // The look built for the new size replaces the old at once, without the 1000 ms fade.
    EXPECT_FALSE(state().crossfade.has_value());
    // The content takes the shorter side of 80 x 60, centred over x 10..70. So (40, 20) is blue
    // and (5, 30) is exact black.
    EXPECT_EQ(state().content_size, (PixelSize{60, 60}));
    const Pixels pixels = frame();
    EXPECT_EQ(pixels.width, 80u);
    EXPECT_TRUE(near_colour(pixels.at(40, 20), kBlue, 1)) << describe(pixels.at(40, 20));
    EXPECT_TRUE(near_colour(pixels.at(5, 30), Rgba{0, 0, 0, 255}, 0)) << describe(pixels.at(5, 30));
}

TEST_F(SvgClockTest, AResizeDuringACrossFadeEndsIt) {
    SvgClockRenderer& renderer = make_renderer(colour_face(" fade=\"1000\""));
    take_blue_look(renderer, *spawner_);
    ASSERT_TRUE(state().crossfade.has_value());
    // The old frame was drawn at the former size, so the resize ends the fade instead of blending
    // frames of different sizes.
    renderer.resize(90, 90);
    EXPECT_FALSE(state().crossfade.has_value());
    renderer.render(at(0, 0, 40));
    EXPECT_TRUE(near_colour(frame().at(45, 20), kBlue, 1));
}

// The first frame clears full_size_needed, so the check at the end shows the same-size resize did
// not set it again.
TEST_F(SvgClockTest, AResizeToZeroDoesNothingAndToTheSameSizeOnlyLogs) {
    SvgClockRenderer& renderer = make_renderer(hand_face("$hour * 30"));
    renderer.render(at(3, 0, 0));
    const std::uint32_t configured = surface_->configure_count();
    const auto pipelines = state().pipelines;
    capture_->clear();
    // A width or height of zero leaves the state untouched and logs nothing.
    renderer.resize(0, 50);
    renderer.resize(50, 0);
    EXPECT_THAT(capture_->records(), IsEmpty());
    renderer.resize(100, 100);
    // The only effect of an unchanged size is this one log line. It does not reconfigure the
    // surface, rebuild the pipelines or request a new background.
    EXPECT_THAT(capture_->messages(), ElementsAre("Resize to unchanged size 100x100 - skipped"));
    EXPECT_EQ(surface_->configure_count(), configured);
    EXPECT_EQ(state().pipelines, pipelines);
    EXPECT_FALSE(state().full_size_needed);
}

TEST_F(SvgClockTest, AResizedClockDrawsItsHandsForTheNewSize) {
    SvgClockRenderer& renderer = make_renderer(hand_face("$hour * 30"));
    renderer.render(at(3, 0, 0));
    // The content stays 100 x 100 and is centred at x 50..150, pivoting about (100, 50).
    renderer.resize(200, 100);  // content 100 x 100 in the middle
    EXPECT_EQ(state().config.width, 200u);
    EXPECT_EQ(surface_->config().width, 200u);
    renderer.render(at(3, 0, 0));
    const Pixels pixels = frame();
    ASSERT_EQ(pixels.width, 200u);
    EXPECT_TRUE(near_colour(pixels.at(125, 50), kRed, 2)) << describe(pixels.at(125, 50));
    // A wider tolerance of 8 is allowed at (100, 25), the spot where the hand pointed at noon.
    EXPECT_TRUE(near_colour(pixels.at(100, 25), kBackground, 8)) << describe(pixels.at(100, 25));
    // x 20 lies left of the content's 50..150 range, so the frame shows exact black there.
    EXPECT_TRUE(near_colour(pixels.at(20, 50), Rgba{0, 0, 0, 255}, 0));
}

TEST_F(SvgClockTest, APreviewThatCannotBeDrawnOnResizeKeepsTheOldBackgroundAndWarns) {
    SvgClockRenderer& renderer = make_renderer(hand_face("$hour * 30"));
    renderer.render(at(3, 0, 0));
    const WGPUTexture before = state().background.texture.get();
    // An unparsable background SVG makes the preview for the new size fail.
    const_cast<SvgClockRenderer::State&>(state()).background_svg = "<svg";
    renderer.resize(120, 120);
    // The old texture object is kept, not replaced.
    EXPECT_EQ(state().background.texture.get(), before);
    EXPECT_THAT(messages(log::Level::Warn),
                Contains(StartsWith("The background keeps its old image: ")));
    renderer.render(at(3, 0, 0));
    // The content is 120 x 120, centred on (60, 60). A hand scaled by 1.2 is about 48 long
    // pointing right, so (90, 60) lies on it.
    EXPECT_TRUE(near_colour(frame().at(90, 60), kRed, 2)) << describe(frame().at(90, 60));
}

TEST_F(SvgClockTest, AResizeWhoseFaceFailsWarnsAndTheHandKeepsWhatItHad) {
    const struct {
        std::string svg;
        std::string warning;
        // Parsing must succeed before the element renderers are prepared, so only the second case
        // logs those two timings.
        bool parts_prepared;  // the element step and the total are logged
    } cases[] = {
        {"<svg", "Failed to parse SVG on resize: ", false},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"/>",
         "Failed to re-prepare renderer on resize: Element 'hand' not found in SVG", true},
    };
    for (const auto& c : cases) {
        SvgClockRenderer& renderer = make_renderer(hand_face("$hour * 30"));
        renderer.render(at(3, 0, 0));
        // Replacing the face source only after the first frame makes the failure happen on resize.
        const_cast<SvgClockRenderer::State&>(state()).svg = c.svg;
        capture_->clear();
        renderer.resize(120, 120);
        EXPECT_THAT(messages(log::Level::Warn), Contains(StartsWith(c.warning))) << c.svg;
        const auto info = messages(log::Level::Info);
        EXPECT_THAT(info, Contains(StartsWith("Resize: background preview took "))) << c.svg;
        EXPECT_EQ(::testing::Matches(Contains(StartsWith("Resize: element renderers took ")))(info),
                  c.parts_prepared)
            << c.svg;
        EXPECT_EQ(::testing::Matches(Contains(StartsWith("Resize: total ")))(info),
                  c.parts_prepared)
            << c.svg;
        // The surface takes the new size even though the face failed to prepare.
        EXPECT_EQ(state().config.width, 120u);
        renderer.render(at(3, 0, 0));
        const Pixels pixels = frame();
        ASSERT_EQ(pixels.width, 120u);
        EXPECT_TRUE(near_colour(pixels.at(90, 60), kRed, 2))
            << c.svg << describe(pixels.at(90, 60));
        // (30, 60) is left of the pivot at (60, 60), opposite the hand at three o'clock, so it
        // shows the background.
        EXPECT_TRUE(near_colour(pixels.at(30, 60), kBackground, 2))
            << c.svg << describe(pixels.at(30, 60));
    }
}

TEST_F(SvgClockTest, TheOldFrameTakesTheSurfaceTexturesSizeNotAConfiguredZero) {
    // The surface is configured with width zero while the height stays 40.
    SvgClockRenderer& renderer = make_renderer(colour_face(" fade=\"1000\""), 0, 40);
    EXPECT_EQ(state().config.width, 0u);
    take_blue_look(renderer, *spawner_);
    ASSERT_TRUE(state().crossfade.has_value());
    ASSERT_TRUE(state().crossfade->old_frame.has_value());
    // The saved old frame has the surface texture's width of 1, not the configured 0. The
    // fixture's frame() likewise reads at least 1 pixel per side.
    EXPECT_EQ(state().crossfade->old_frame->width, 1u);
    EXPECT_EQ(state().crossfade->old_frame->height, 40u);
    EXPECT_THAT(gpu_errors(), IsEmpty());
}

// Hands out the offscreen texture with the status the test sets.
class StatusSurface final : public RenderSurface {
public:
    // Shares the fixture's offscreen surface, so its present and configure counters count calls
    // made through this wrapper.
    explicit StatusSurface(std::shared_ptr<OffscreenSurface> inner) : inner_(std::move(inner)) {}
    void configure(const gpu::Device& device, const SurfaceConfig& config) override {
        inner_->configure(device, config);
    }
    SurfaceTexture current_texture() override {
        SurfaceTexture texture = inner_->current_texture();
        // Only the status is replaced; the texture itself is the offscreen one.
        texture.status = status;
        return texture;
    }
    void present() override { inner_->present(); }
    // This is public so the test can set the status between frames; it starts out as a successful
    // acquisition.
    WGPUSurfaceGetCurrentTextureStatus status = WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal;

private:
    std::shared_ptr<OffscreenSurface> inner_;
};

TEST_F(SvgClockTest, AFailedAcquisitionReconfiguresAndPresentsNothingASuboptimalOneIsDrawn) {
    SvgClockRenderer& renderer = make_renderer(hand_face("$hour * 30"));
    auto status = std::make_shared<StatusSurface>(surface_);
    // Swapping the surface inside the state makes the running renderer acquire its textures
    // through the wrapper.
    const_cast<SvgClockRenderer::State&>(state()).surface = status;
    renderer.render(at(0, 0, 0));
    for (auto failure :
         {WGPUSurfaceGetCurrentTextureStatus_Timeout, WGPUSurfaceGetCurrentTextureStatus_Outdated,
          WGPUSurfaceGetCurrentTextureStatus_Lost, WGPUSurfaceGetCurrentTextureStatus_Error}) {
        const std::uint32_t presented = surface_->present_count();
        const std::uint32_t configured = surface_->configure_count();
        status->status = failure;
        // Advancing the clock on each attempt shows that last_frame still moves to the current
        // instant on a failed frame.
        clock_->advance(milliseconds(5));
        renderer.render(at(3, 0, 0));
        EXPECT_EQ(surface_->present_count(), presented) << failure;
        // Each failed acquisition reconfigures the surface exactly once and presents nothing.
        EXPECT_EQ(surface_->configure_count(), configured + 1) << failure;
        EXPECT_EQ(state().last_frame, clock_->now());
    }
    status->status = WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal;
    const std::uint32_t presented = surface_->present_count();
    renderer.render(at(3, 0, 0));
    // A suboptimal texture is still drawn and presented.
    EXPECT_EQ(surface_->present_count(), presented + 1);
    EXPECT_TRUE(near_colour(frame().at(75, 50), kRed, 2));
}

TEST_F(SvgClockTest, AClosedRestyleIsDroppedQuietlyAndAnErrorKeepsTheLook) {
    // The sprite cannot be prepared: shown from the half minute on, its new look fails.
    const std::string face =
        test_face("<sprite id=\"spr\" value=\"0\"/><show id=\"spr\" value=\"$second ge 30\"/>",
                  "<g id=\"spr\"><rect width=\"5\" height=\"5\"/></g>");
    // The sprite is hidden before second 30, so the first look prepares without it.
    SvgClockRenderer& renderer = make_renderer(face);
    renderer.render(at(0, 0, 10));
    renderer.render(at(0, 0, 40));
    ASSERT_TRUE(state().restyle_job.has_value());
    // Dropping the queued restyle makes the job end without sending a result.
    spawner_->drop_all();  // the worker went without a word
    capture_->clear();
    renderer.render(at(0, 0, 40));
    EXPECT_FALSE(state().restyle_job.has_value());
    EXPECT_THAT(capture_->messages(log::Level::Warn), IsEmpty());
    // The frame at second 40 asks for nothing new, because the evaluated values equal those the
    // dropped job was started with.
    EXPECT_EQ(spawner_->queued(), 0u);  // the same values ask for nothing

    // Returning to second 10 changes the values back, and the run_all that follows runs whatever
    // job that queued. take_blue_look then asks for the failing blue look again.
    renderer.render(at(0, 0, 10));
    spawner_->run_all();
    take_blue_look(renderer, *spawner_);
    EXPECT_THAT(capture_->messages(log::Level::Warn),
                Contains("The clock keeps its look: Failed to create sprite texture for digit 0: "
                         "Element 'spr_0' not found in SVG"));
    // The failed look leaves the previous look in place, so the centre still shows the background.
    EXPECT_TRUE(near_colour(frame().at(50, 50), kBackground, 1));
}

// An ended job is taken in by the next frame the view asks for, not at the next tick: while
// it runs nothing asks for a frame; once its result (or its closed channel) waits, the
// last frame's instant does; the frame that takes it in draws it and asks for nothing more.
TEST_F(SvgClockTest, AnEndedJobAsksForAFrameAtOnceWhichTakesItInAndDrawsIt) {
    // For the restyle cases this helper first runs and takes in the full-size background job,
    // leaving the restyle as the only queued job.
    const auto restyle_running = [this](SvgClockRenderer& renderer) {
        renderer.render(at(0, 0, 10));  // starts the full-size background
        spawner_->run_next();
        renderer.render(at(0, 0, 10));  // takes it in
        renderer.render(at(0, 0, 40));  // starts the blue look
    };
    struct Case {
        const char* job;
        std::string face;
        std::uint32_t side;
        std::function<void(SvgClockRenderer&)> start;
        // Whether the queued job is run or dropped unrun.
        bool runs;  // else the worker goes without a word
        // The checks on the frame that takes in the ended job.
        std::function<void()> drawn;
    };
    const std::vector<Case> cases = {
        {"full-size background",
         test_face("", "<circle cx=\"50\" cy=\"40\" r=\"30\" fill=\"#e0c020\"/>"), 120,
         [](SvgClockRenderer& renderer) { renderer.render(at(0, 0, 10)); }, true,
         [this] {
             EXPECT_FALSE(state().background_job.has_value());
             EXPECT_EQ(wgpuTextureGetWidth(state().background.texture.get()), 120u);
         }},
        {"restyle", colour_face(""), 100, restyle_running, true,
         [this] {
             EXPECT_FALSE(state().restyle_job.has_value());
             EXPECT_TRUE(near_colour(frame().at(50, 20), kBlue, 1)) << describe(frame().at(50, 20));
         }},
        {"restyle that ended without sending", colour_face(""), 100, restyle_running, false,
         [this] {
             EXPECT_FALSE(state().restyle_job.has_value());
             EXPECT_TRUE(near_colour(frame().at(50, 20), kRed, 1)) << describe(frame().at(50, 20));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        SvgClockRenderer& renderer = make_renderer(c.face, c.side, c.side);
        c.start(renderer);
        // Each case's start frames must leave exactly one job queued for the checks that follow to
        // refer to it.
        ASSERT_EQ(spawner_->queued(), 1u);
        // None of these faces has a moving part, so while the job runs no frame is requested.
        EXPECT_EQ(renderer.next_redraw(), std::nullopt) << "nothing to draw while it runs";
        if (c.runs) {
            spawner_->run_next();
        } else {
            spawner_->drop_all();
        }
        // When the job's result or closed channel is waiting, the next frame is due at the last
        // frame's instant, that is, immediately.
        EXPECT_EQ(renderer.next_redraw(), state().last_frame) << "a frame at once";
        clock_->advance(milliseconds(5));
        const std::uint32_t presented = surface_->present_count();
        renderer.render(at(0, 0, 40));
        // The frame that takes in the job is presented like any other.
        EXPECT_EQ(surface_->present_count(), presented + 1);
        c.drawn();
        EXPECT_EQ(renderer.next_redraw(), std::nullopt) << "then only the tick";
        EXPECT_EQ(spawner_->queued(), 0u);
    }
}

TEST_F(SvgClockTest, NextRedrawIsAfterTheFrameForAMovingPartAndAbsentOtherwise) {
    // "$second * 6" changes only once per second, so the tick alone drives it.
    SvgClockRenderer& still = make_renderer(hand_face("$second * 6"));
    still.render(at(0, 0, 1));
    EXPECT_EQ(still.next_redraw(), std::nullopt);
    // Drops the first renderer before a second one is built on the same surface and spawner.
    renderer_.reset();
    // "$millisecond * 0.36" turns the hand every millisecond, so the renderer keeps asking for
    // frames.
    SvgClockRenderer& smooth = make_renderer(hand_face("$millisecond * 0.36"));
    clock_->advance(milliseconds(3));
    smooth.render(at(0, 0, 1, 500));
    ASSERT_TRUE(smooth.next_redraw().has_value());
    // The frame's instant is read from the test clock at render time, three milliseconds after the
    // start. So the next redraw is that instant plus 16 ms.
    EXPECT_EQ(*smooth.next_redraw(), clock_->now() + milliseconds(16));
}

}  // namespace
}  // namespace vantorell::renderer::testing
