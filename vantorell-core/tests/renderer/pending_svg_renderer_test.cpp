// The pending renderer: loading frames while the start-up worker runs, and what its result
// turns into.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "svg_clock_fixture.h"

namespace vantorell::renderer::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using PendingTest = SvgClockTest;

// The creation presents one loading frame at once. Polls inside the next 16 ms only answer
// Pending, and a frame is presented when the full 16 ms has passed: after 15 ms the count is still
// 1, and after 16 ms it is 2. The boundary counts as due.
TEST_F(PendingTest, AtMostOneLoadingFramePer16Milliseconds) {
    PendingSvgRenderer pending = make_pending(hand_face("$hour * 30"), 64, 48);
    EXPECT_EQ(surface_->present_count(), 1u);  // the first, at creation
    ASSERT_TRUE(pending.last_loading_frame().has_value());
    // With the clock standing still, five polls in a row present nothing, so polling often does
    // not add frames.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pending.poll().kind, PollResult::Kind::Pending);
    clock_->advance(milliseconds(15));
    EXPECT_EQ(pending.poll().kind, PollResult::Kind::Pending);
    EXPECT_EQ(surface_->present_count(), 1u);
    clock_->advance(milliseconds(1));
    EXPECT_EQ(pending.poll().kind, PollResult::Kind::Pending);
    EXPECT_EQ(surface_->present_count(), 2u);
    // The new frame moves both marks: the last frame is now, and the next one falls due 16 ms
    // later.
    EXPECT_EQ(pending.last_loading_frame(), clock_->now());
    EXPECT_EQ(pending.next_loading_frame(), clock_->now() + milliseconds(16));
}

TEST_F(PendingTest, PreparedBecomesReadyWithThePreviewAndLogsTheLastSteps) {
    PendingSvgRenderer pending = make_pending(hand_face("$hour * 30"), 90, 60);
    // The queued preparation runs here, before the poll, so the first poll already finds its
    // result.
    spawner_->run_all();
    PollResult result = pending.poll();
    ASSERT_EQ(result.kind, PollResult::Kind::Ready) << result.error;
    ASSERT_TRUE(result.renderer);
    const auto& state = result.renderer->state();
    EXPECT_EQ(state.content_size, (PixelSize{60, 60}));
    EXPECT_EQ(wgpuTextureGetWidth(state.background.texture.get()), 20u);
    EXPECT_TRUE(state.full_size_needed);
    EXPECT_EQ(state.renderers.size(), 2u);  // the hand and the badge
    // The ready renderer starts with its last frame set to the clock's current time, as handed
    // over by the pending one.
    EXPECT_EQ(state.last_frame, clock_->now());
    EXPECT_THAT(messages(log::Level::Info),
                Contains(StartsWith("Startup: preview preparation took ")));
    EXPECT_THAT(messages(log::Level::Info), Contains(StartsWith("Startup: total ")));
    // Hour 3 gives the hand 3 * 30 = 90 degrees by its expression. The red is checked within 2 per
    // channel, to allow for edge blending, and the black at the left edge is checked exactly.
    result.renderer->render(at(3, 0, 0));
    const Pixels pixels = frame();
    EXPECT_TRUE(near_colour(pixels.at(68, 30), Rgba{255, 0, 0, 255}, 2))
        << describe(pixels.at(68, 30));
    EXPECT_TRUE(near_colour(pixels.at(5, 30), Rgba{0, 0, 0, 255}, 0)) << describe(pixels.at(5, 30));
}

TEST_F(PendingTest, AWorkerThatWentWithoutAWordIsAPanic) {
    PendingSvgRenderer pending = make_pending(hand_face("$hour * 30"), 64, 48);
    // The worker's job is dropped and never run, so no result ever arrives. The poll reports that
    // as an Error with a fixed text instead of waiting as Pending.
    spawner_->drop_all();
    PollResult result = pending.poll();
    EXPECT_EQ(result.kind, PollResult::Kind::Error);
    EXPECT_EQ(result.error, "Renderer preparation panicked");
}

TEST_F(PendingTest, AFailedPreparationPassesItsText) {
    // The sprite names 'spr', yet digit 0 looks up 'spr_0', which the face lacks. The poll passes
    // the preparation's error text through unchanged.
    const std::string face = test_face("<sprite id=\"spr\" value=\"0\"/>",
                                       "<g id=\"spr\"><rect width=\"5\" height=\"5\"/></g>");
    PendingSvgRenderer pending = make_pending(face, 64, 48);
    spawner_->run_all();
    PollResult result = pending.poll();
    EXPECT_EQ(result.kind, PollResult::Kind::Error);
    EXPECT_EQ(result.error,
              "Failed to create sprite texture for digit 0: Element 'spr_0' not found in SVG");
}

TEST_F(PendingTest, DroppedWhileItsWorkerRunsItLeavesNoErrorAndNoCrash) {
    auto threads = std::make_shared<TestSpawner>(TestSpawner::Mode::Thread);
    spawner_ = threads;
    std::optional<PendingSvgRenderer> pending(make_pending(hand_face("$hour * 30"), 200, 150));
    // Dropping the pending renderer while a real thread may still be preparing must not log an
    // error.
    pending.reset();
    // Joining waits for the thread to finish, so anything it logs after the drop is captured
    // before the check below.
    threads->join();
    EXPECT_THAT(messages(log::Level::Error), IsEmpty());
}

}  // namespace
}  // namespace vantorell::renderer::testing
