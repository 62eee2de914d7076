// The view with fake renderers: renderer choice, the tick rule and the frame decision.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log/capture.h"
#include "view.h"
#include "view_fakes.h"

namespace vantorell::testing {
namespace {

using renderer::CreateError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ViewTest : public ::testing::Test {
protected:
    // Builds a view from an empty byte source, a fake window and no settings, with services bound
    // to whatever `creation` points at when called; the caller checks the result, since creation
    // can fail.
    renderer::CreateResult<View> make_view(std::uint64_t period_ms = 1000) {
        return View::create(ClockSource::from_bytes({}), std::make_shared<FakeWindowBase>(),
                            SettingsMap{}, period_ms, fake_services(creation));
    }
    // A view whose renderer is ready from its first poll.
    View ready_view(std::uint64_t period_ms = 1000) {
        // Queues the ready result before the view exists, so the pending renderer turns ready on
        // the first redraw and that redraw already draws into `clock`.
        creation->pending->results.push_back(ready(clock));
        auto view = make_view(period_ms);
        EXPECT_TRUE(view.ok());
        return std::move(*view);
    }
    // The fake clocks live in the creation record, so tests move time by editing them and the view
    // and its fakes read the same values.
    FakeClocks& clocks() { return *creation->clocks; }
    std::vector<std::string> messages(log::Level level) const { return capture.messages(level); }

    // Collects log records for the fixture's lifetime; `messages` filters them by level.
    log::LogCapture capture;
    // Shared with the fake services, which take queued pending results and creation errors from it
    // and count the renderers they make in it.
    std::shared_ptr<FakeCreation> creation = std::make_shared<FakeCreation>();
    // The ready clock renderer's log: its drawn frames and resizes, plus its own next redraw
    // instant, which tests set directly.
    std::shared_ptr<RendererLog> clock = std::make_shared<RendererLog>();
};

TEST_F(ViewTest, TheTickLandsFiveMillisecondsAfterTheNextWholePeriodOfTheWallClock) {
    struct Case {
        std::uint64_t period_ms;
        std::int64_t wall_ms;
        long long expected_ms;
    };
    // The tick is the first whole period after the wall clock, plus 5 ms: at ...500 the next
    // second is 500 ms away, giving 505; with period 250 at ...100 (1'700'000'000'000 divides by
    // 250) the boundary is 150 ms away, giving 155; a wall time exactly on a boundary waits a full
    // period.
    const Case cases[] = {
        {1000, 1'700'000'000'000, 1005},  // exactly on a whole second: a full period
        {1000, 1'700'000'000'999, 6},
        {1000, 1'700'000'000'500, 505},
        {0, 1'700'000'000'123, 6},  // period 0 is 1 ms
        {1, 1'700'000'000'123, 6},
        {250, 1'700'000'000'100, 155},
        {1000, -2'500, 1005},  // a wall clock before 1970 counts as 0
    };
    for (const Case& c : cases) {
        // Fresh fakes for each case, so no queued result or drawn frame from the previous case is
        // left over.
        creation = std::make_shared<FakeCreation>();
        clock = std::make_shared<RendererLog>();
        clocks().wall_ms = c.wall_ms;
        View view = ready_view(c.period_ms);
        // The first redraw always draws, and the tick is measured after it against the fake
        // monotonic `now`.
        ASSERT_TRUE(view.redraw().ok());
        ASSERT_EQ(clock->frames.size(), 1u);
        EXPECT_EQ(view.next_tick() - clocks().now, milliseconds(c.expected_ms))
            << "period " << c.period_ms << ", wall clock " << c.wall_ms;
    }
}

TEST_F(ViewTest, DrawsOnlyWhenTheTickIsDueOrTheRendererAsks) {
    View view = ready_view();
    ASSERT_TRUE(view.redraw().ok());  // the first frame always draws
    // Kept to show that frames the renderer asks for leave the tick where it was.
    const Instant tick = view.next_tick();

    // 500 ms in is well before the tick, which lies about 1005 ms after start.
    clocks().now += milliseconds(500);
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_EQ(clock->frames.size(), 1u) << "an early redraw draws nothing";

    // A renderer whose next redraw has passed draws on every request, tick unmoved.
    clock->next_redraw = clocks().now - milliseconds(1);
    ASSERT_TRUE(view.redraw().ok());
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_EQ(clock->frames.size(), 3u);
    EXPECT_EQ(view.next_tick(), tick);

    // Its instant still ahead: nothing.
    clock->next_redraw = clocks().now + milliseconds(10);
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_EQ(clock->frames.size(), 3u);

    // The regular tick draws and moves, with or without the renderer's instant.
    clocks().now = tick;
    // Keeps the wall clock in step with the monotonic jump to the tick.
    clocks().wall_ms += 1005;
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_EQ(clock->frames.size(), 4u);
    EXPECT_GT(view.next_tick(), tick);
    const Instant second_tick = view.next_tick();
    // With the renderer's instant cleared, the tick alone still draws and moves.
    clock->next_redraw.reset();
    clocks().now = second_tick;
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_EQ(clock->frames.size(), 5u);
    EXPECT_GT(view.next_tick(), second_tick);
}

TEST_F(ViewTest, ALostPictureIsDrawnAgainAtTheNextRedraw) {
    View view = ready_view();
    ASSERT_TRUE(view.redraw().ok());
    // Marks the picture lost: the next redraw draws although the tick is not due, and the one
    // after does not.
    view.invalidate();
    // Only 1 ms later, far before the tick, so the second frame can come only from the
    // invalidation.
    clocks().now += milliseconds(1);
    ASSERT_TRUE(view.redraw().ok());
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_EQ(clock->frames.size(), 2u) << "once, not on every redraw";
}

TEST_F(ViewTest, FramesShowTheLocalTimeAndTheFirstIsLoggedOnce) {
    // The fake local time is fixed, so both frames carry the same value with its milliseconds,
    // while the debug line shows only hours, minutes and seconds.
    clocks().local = ClockTime{9, 5, 3, 250};
    View view = ready_view();
    // The first redraw comes 40 ms after creation, the delay the "First frame" line reports; the
    // second frame logs no such line.
    clocks().now += milliseconds(40);
    ASSERT_TRUE(view.redraw().ok());
    clocks().now = view.next_tick();
    ASSERT_TRUE(view.redraw().ok());
    EXPECT_THAT(clock->frames, ElementsAre(ClockTime{9, 5, 3, 250}, ClockTime{9, 5, 3, 250}));
    EXPECT_THAT(messages(log::Level::Info),
                ElementsAre("Detected format: SVG Clock (metadata-driven)",
                            "First frame rendered 40ms after start"));
    EXPECT_THAT(messages(log::Level::Debug), ElementsAre("Time: 09:05:03", "Time: 09:05:03"));
    // Both the first-frame line and each per-frame time line go under the view's target.
    for (const auto& record : capture.records()) {
        if (record.message.starts_with("First") || record.message.starts_with("Time")) {
            EXPECT_EQ(record.target, "vantorell_core::view");
        }
    }
}

TEST_F(ViewTest, AResizeWhilePendingReachesTheRendererOnceTheLastWins) {
    // The first poll stays pending and the second turns ready.
    creation->pending->results.push_back(PendingClockRenderer::Pending{});
    creation->pending->results.push_back(ready(clock));
    auto made = make_view();
    ASSERT_TRUE(made.ok());
    View& view = *made;
    // Not passed on while pending; only the last size set before readiness reaches the renderer.
    view.resize(640, 480);
    ASSERT_TRUE(view.redraw().ok());  // still pending
    EXPECT_TRUE(view.is_pending());
    view.resize(1024, 768);
    ASSERT_TRUE(view.redraw().ok());  // ready: the size first, then the first frame
    EXPECT_FALSE(view.is_pending());
    EXPECT_THAT(clock->resizes, ElementsAre(std::pair{1024u, 768u}));
    EXPECT_EQ(clock->frames.size(), 1u);
    clocks().now = view.next_tick();
    ASSERT_TRUE(view.redraw().ok());
    // Once ready, a resize reaches the renderer at once, with no redraw between.
    view.resize(300, 200);
    EXPECT_THAT(clock->resizes, ElementsAre(std::pair{1024u, 768u}, std::pair{300u, 200u}));
}

TEST_F(ViewTest, TheLoadingDeadlineIsThePendingRenderersNextLoadingFrame) {
    auto made = make_view();
    ASSERT_TRUE(made.ok());
    // Before the pending renderer names a next loading frame, the deadline is the current instant,
    // so loading is due at once.
    EXPECT_EQ(made->loading_deadline(), clocks().now) << "no loading frame tried yet";
    creation->pending->next_loading_frame = clocks().now + milliseconds(13);
    EXPECT_EQ(made->loading_deadline(), clocks().now + milliseconds(13));
    // While pending there is no renderer instant to report.
    EXPECT_FALSE(made->next_redraw().has_value());

    creation->pending->results.push_back(ready(clock));
    // This redraw takes the ready result; from then on the loading deadline is gone and
    // `next_redraw` mirrors the renderer's own instant.
    ASSERT_TRUE(made->redraw().ok());
    EXPECT_FALSE(made->loading_deadline().has_value());
    clock->next_redraw = clocks().now + milliseconds(16);
    EXPECT_EQ(made->next_redraw(), clock->next_redraw);
}

TEST_F(ViewTest, AFailedPreparationIsLoggedAndGivenBack) {
    creation->pending->results.push_back(
        PendingClockRenderer::Failed{"Renderer preparation panicked"});
    auto made = make_view();
    ASSERT_TRUE(made.ok());
    // The preparation failure comes back from redraw, not from creation, and leaves the view with
    // neither a pending nor a ready renderer.
    auto result = made->redraw();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Renderer preparation panicked");
    EXPECT_THAT(messages(log::Level::Error),
                ElementsAre("Renderer preparation failed: Renderer preparation panicked"));
    EXPECT_FALSE(made->is_pending());
    EXPECT_FALSE(made->has_renderer());
    EXPECT_FALSE(made->loading_deadline().has_value());
}

TEST_F(ViewTest, NoGpuShowsTheMessageScreen) {
    // A no-GPU error makes the view fall back to the message renderer, made exactly once.
    creation->clock_error = CreateError::no_gpu("Failed to find adapter: none");
    const Instant before = clocks().now;
    clocks().now += milliseconds(7);  // creation takes a while: the view counts from the fallback
    auto services = fake_services(creation);
    auto create = services.create_clock_renderer;
    // Clock renderer creation is made to take 20 ms after its failed attempt; with the 7 ms
    // before, the tick equals before + 27, the clock's value once creation is over, and the first
    // frame drawn with no further time reports 0ns.
    services.create_clock_renderer = [&, create](const ClockSource& s,
                                                 const std::shared_ptr<ClockWindow>& w,
                                                 const SettingsMap& m,
                                                 const std::shared_ptr<const LoopWaker>& k) {
        auto result = create(s, w, m, k);
        clocks().now += milliseconds(20);
        return result;
    };
    auto made = View::create(ClockSource::from_bytes({}), std::make_shared<FakeWindowBase>(),
                             SettingsMap{}, 1000, services);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(creation->message_creations, 1);
    EXPECT_TRUE(made->has_renderer());
    EXPECT_FALSE(made->is_pending());
    EXPECT_EQ(made->next_tick(), before + milliseconds(27));
    EXPECT_THAT(
        messages(log::Level::Error),
        ElementsAre(
            "No GPU, showing a message instead of the clock: Failed to find adapter: none"));
    ASSERT_TRUE(made->redraw().ok());
    EXPECT_EQ(creation->message->frames.size(), 1u);
    EXPECT_THAT(messages(log::Level::Info),
                ::testing::Contains("First frame rendered 0ns after start"));
}

// Every case ends in a Fatal error: a fatal clock error skips the message screen, and after a
// no-GPU error the message screen's own error is returned, its no-GPU kind reported as Fatal.
TEST_F(ViewTest, CreationFailures) {
    struct Case {
        const char* name;
        std::optional<CreateError> clock_error;
        std::optional<CreateError> message_error;
        const char* expected;
        int message_creations;
    };
    const Case cases[] = {
        {"fatal", CreateError::fatal("Lottie format not yet implemented"), std::nullopt,
         "Lottie format not yet implemented", 0},
        {"no message screen", CreateError::no_gpu("Failed to create surface: gone"),
         CreateError::fatal("Failed to create the drawing surface: no window"),
         "Failed to create the drawing surface: no window", 1},
        {"message screen says NoGpu", CreateError::no_gpu("Failed to find adapter: none"),
         CreateError::no_gpu("odd"), "odd", 1},
    };
    for (const Case& c : cases) {
        // A fresh record per case, so `message_creations` counts only this case.
        creation = std::make_shared<FakeCreation>();
        creation->clock_error = c.clock_error;
        creation->message_error = c.message_error;
        auto made = make_view();
        ASSERT_FALSE(made.ok()) << c.name;
        EXPECT_EQ(made.error().kind, CreateError::Kind::Fatal) << c.name;
        EXPECT_EQ(made.error().text(), c.expected) << c.name;
        EXPECT_EQ(creation->message_creations, c.message_creations) << c.name;
    }
}

}  // namespace
}  // namespace vantorell::testing
