// The application object's callbacks, fed with events and a fake loop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app.h"
#include "log/capture.h"
#include "view_fakes.h"

namespace vantorell::testing {
namespace {

using renderer::CreateError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// A window with a fixed handle of 7, an 800 by 600 inner size and a scale of 1; show() counts
// calls so tests can see whether and how often the App made it visible.
class FakeAppWindow final : public AppWindow {
public:
    Result<NativeWindowHandle> window_handle() const override { return NativeWindowHandle{7}; }
    Result<NativeDisplayHandle> display_handle() const override { return NativeDisplayHandle{}; }
    WindowSize inner_size() const override { return {800, 600}; }
    double scale_factor() const override { return 1.0; }
    void show() override { ++shows; }
    int shows = 0;
};

class CountingWaker final : public LoopWaker {
public:
    // wake() is const in the interface, so the counter must be mutable.
    void wake() const override { ++wakes; }
    mutable int wakes = 0;
};

// Records every request the App makes of the event loop instead of carrying it out: exits and
// redraw requests are counted, failures kept in order and only the last wait_until deadline
// remembered.
class FakeLoop final : public EventLoopControl {
public:
    void exit() override { ++exits; }
    void fail(std::string error) override { failures.push_back(std::move(error)); }
    void wait_until(Instant instant) override { wake_up = instant; }
    void request_redraw() override { ++redraw_requests; }
    // Returns the same waker object each time, so a test can compare it with the one handed to
    // renderer creation.
    std::shared_ptr<const LoopWaker> waker() override { return wakes; }
    Result<std::shared_ptr<AppWindow>> create_window(const WindowAttributes& attributes) override {
        // The attributes are recorded before the error check, so even a failing attempt shows up
        // in created.
        created.push_back(attributes);
        if (window_error) return make_error(*window_error);
        // The loop keeps its own reference to the window, so a test can still inspect it and its
        // use count after the App lets go.
        window = std::make_shared<FakeAppWindow>();
        return std::shared_ptr<AppWindow>(window);
    }

    int exits = 0;
    std::vector<std::string> failures;
    std::optional<Instant> wake_up;
    int redraw_requests = 0;
    std::vector<WindowAttributes> created;
    // When set, create_window fails with this text.
    std::optional<std::string> window_error;
    std::shared_ptr<FakeAppWindow> window;
    std::shared_ptr<CountingWaker> wakes = std::make_shared<CountingWaker>();
};

class AppTest : public ::testing::Test {
protected:
    // Builds an App from a tiny SVG document with an update interval of 1000, wired to fakes that
    // share creation, so a test can script renderer results before construction.
    App make_app() {
        return App::from_bytes({'<', 's', 'v', 'g', '/', '>'}, 1000, fake_services(creation));
    }
    // An App whose renderer was ready at the first redraw of its start.
    App started_app() {
        creation->pending->results.push_back(ready(clock));
        App app = make_app();
        app.on_start(loop);
        return app;
    }
    FakeClocks& clocks() { return *creation->clocks; }
    // Only Info messages; most tests compare exactly this list.
    std::vector<std::string> infos() const { return capture.messages(log::Level::Info); }

    log::LogCapture capture;
    // Holds the scripted renderer results and counters, shared by every App the fixture builds.
    std::shared_ptr<FakeCreation> creation = std::make_shared<FakeCreation>();
    // The log of the renderer handed out by ready(): its frames and resizes record what the App
    // asked of it.
    std::shared_ptr<RendererLog> clock = std::make_shared<RendererLog>();
    FakeLoop loop;
};

TEST_F(AppTest, ConstructionLogsTheFormatAndTheInterval) {
    App app = make_app();
    // The format follows the file extension: .json is accepted, .txt is refused with the list of
    // supported extensions.
    auto from_path = App::from_path("faces/clock.json", 250, fake_services(creation));
    ASSERT_TRUE(from_path.ok());
    auto refused = App::from_path("faces/clock.txt", 1000, fake_services(creation));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "Unsupported file format: faces/clock.txt. Supported: .svg, .swf, .json");
    // Each accepted App logs its format, its interval and a blank line; the refused path adds
    // nothing here.
    EXPECT_THAT(
        infos(),
        ElementsAre("Detected format: SVG Clock (metadata-driven)", "Update interval: 1000 ms", "",
                    "Detected format: Lottie JSON Animation", "Update interval: 250 ms", ""));
    // Only records not starting with "Detected" are required to carry the app target.
    for (const auto& record : capture.records()) {
        if (!record.message.starts_with("Detected")) {
            EXPECT_EQ(record.target, "vantorell_core::app");
        }
    }
    // Defaults before any start: no window, no fullscreen, no exit on input, no preview parent and
    // no settings.
    EXPECT_FALSE(app.has_window());
    EXPECT_FALSE(app.fullscreen());
    EXPECT_FALSE(app.exit_on_input());
    EXPECT_FALSE(app.preview_parent().has_value());
    EXPECT_TRUE(app.settings().empty());
}

TEST_F(AppTest, StartMakesAHiddenWindowDrawsThenShowsIt) {
    App app = started_app();
    ASSERT_EQ(loop.created.size(), 1u);
    const WindowAttributes& attributes = loop.created[0];
    EXPECT_EQ(attributes.title, "Vantorell");
    // The window is created hidden with an 800 by 600 logical size and no physical size; it is
    // shown only after the first frame is drawn.
    EXPECT_FALSE(attributes.visible);
    EXPECT_FALSE(attributes.physical_size.has_value());
    EXPECT_EQ(attributes.logical_width, 800.0);
    EXPECT_EQ(attributes.logical_height, 600.0);
    EXPECT_FALSE(attributes.parent.has_value());
    EXPECT_FALSE(attributes.fullscreen);
    EXPECT_TRUE(attributes.decorations);
    // The renderer's workers wake this loop when they end.
    EXPECT_EQ(creation->waker, loop.wakes);

    // on_start itself draws the first frame before returning.
    EXPECT_EQ(clock->frames.size(), 1u);
    EXPECT_EQ(loop.window->shows, 1);
    EXPECT_TRUE(app.window_shown());
    // After that first frame the App asks the loop for one more redraw.
    EXPECT_EQ(loop.redraw_requests, 1);
    EXPECT_EQ(loop.exits, 0);

    // Presented before the window was mapped: the next redraw draws although no tick is due.
    app.on_window_event(loop, RedrawRequested{});
    EXPECT_EQ(clock->frames.size(), 2u);
    app.on_window_event(loop, RedrawRequested{});
    // A second redraw with no tick due draws nothing, and the window is not shown again.
    EXPECT_EQ(clock->frames.size(), 2u);
    EXPECT_EQ(loop.window->shows, 1);

    // The timing lines are matched by pattern because their durations vary from run to run.
    EXPECT_THAT(infos(), ElementsAre("Detected format: SVG Clock (metadata-driven)",
                                     "Update interval: 1000 ms", "",
                                     MatchesRegex("Resume: window creation took .*"),
                                     MatchesRegex("Resume: renderer setup took .*"),
                                     MatchesRegex("Resume: total .*"),
                                     MatchesRegex("First frame rendered .* after start")));

    // A second start (after a suspension) does nothing.
    app.on_start(loop);
    // Neither a second window nor a second renderer is created.
    EXPECT_EQ(loop.created.size(), 1u);
    EXPECT_EQ(creation->clock_creations, 1);
}

TEST_F(AppTest, WindowAttributesForAPreviewAndForFullScreen) {
    App preview = make_app();
    // A preview parent gives a borderless child of that handle at 0,0, sized in physical pixels
    // from the parent's width and height, still hidden until drawn.
    preview.set_preview_parent(PreviewParent{0x400007, 152, 112});
    preview.on_start(loop);
    App zero_parent = make_app();
    zero_parent.set_preview_parent(PreviewParent{0, 152, 112});
    zero_parent.on_start(loop);
    App fullscreen = make_app();
    fullscreen.set_fullscreen(true);
    fullscreen.on_start(loop);

    ASSERT_EQ(loop.created.size(), 3u);
    const WindowAttributes& child = loop.created[0];
    // The parent handle passes through unchanged as the window's parent.
    EXPECT_EQ(child.parent, std::optional<std::uint64_t>(0x400007));
    EXPECT_EQ(child.physical_size, std::optional(WindowSize{152, 112}));
    EXPECT_EQ(child.position, std::optional(std::pair{0, 0}));
    EXPECT_FALSE(child.decorations);
    EXPECT_FALSE(child.visible);
    EXPECT_FALSE(loop.created[1].parent.has_value()) << "a handle of 0 makes an ordinary window";
    EXPECT_FALSE(loop.created[1].physical_size.has_value());
    // Fullscreen passes straight into the attributes.
    EXPECT_TRUE(loop.created[2].fullscreen);
}

TEST_F(AppTest, AWindowThatCannotBeMadeEndsTheProgramWithAnError) {
    // The window error is reported through loop.fail with a prefix, which tests treat as an
    // abnormal end.
    loop.window_error = "the host window 123 cannot be used: BadWindow";
    App app = make_app();
    app.on_start(loop);
    EXPECT_THAT(
        loop.failures,
        ElementsAre("Failed to create the window: the host window 123 cannot be used: BadWindow"));
    // No renderer creation is attempted once the window failed.
    EXPECT_EQ(creation->clock_creations, 0);
    EXPECT_FALSE(app.has_window());
}

TEST_F(AppTest, AViewThatCannotBeMadeEndsTheLoopAndDropsTheWindow) {
    // A renderer creation error is logged at Error level and ends the loop through exit(), not
    // fail().
    creation->clock_error = CreateError::fatal("SWF support requires the `swf` feature");
    App app = make_app();
    app.on_start(loop);
    EXPECT_EQ(loop.exits, 1);
    EXPECT_THAT(capture.messages(log::Level::Error),
                ElementsAre("Renderer creation failed: SWF support requires the `swf` feature"));
    EXPECT_FALSE(app.has_window());
    // A use count of 1 shows the App released every reference it held to the window.
    EXPECT_EQ(loop.window.use_count(), 1) << "only the test holds the window";
    EXPECT_EQ(loop.window->shows, 0);
    EXPECT_TRUE(loop.failures.empty()) << "a normal end";
}

TEST_F(AppTest, AFailedFirstRedrawNeitherShowsTheWindowNorAsksForAnother) {
    // The first scripted result is a failure, so the start's redraw fails.
    creation->pending->results.push_back(PendingClockRenderer::Failed{"Failed to parse SVG: bad"});
    App app = make_app();
    app.on_start(loop);
    EXPECT_EQ(loop.exits, 1);
    // After a failed first frame no further redraw is requested and the window stays hidden.
    EXPECT_EQ(loop.redraw_requests, 0);
    EXPECT_EQ(loop.window->shows, 0);
    EXPECT_FALSE(app.window_shown());
}

// One row: the flag, the events in order, and which event (if any) ends the program.
struct InputCase {
    // Used as the SCOPED_TRACE label, so a failure names its row.
    const char* name;
    bool exit_on_input;
    std::vector<WindowEvent> events;
    int exits_at;  // index of the event that exits, -1 for none
    const char* message;
};

TEST_F(AppTest, ExitOnInput) {
    // Distance is measured from the first position seen with the flag set, not summed: (6, 8) and
    // (-10, 0) are exactly 10 from (0, 0) and stay, 10.01 exits. In the add-up row 104 and 108 are
    // 4 and 8 away, 110.5 is 10.5 away and exits at index 3; back and forth never gets beyond 9.
    const InputCase cases[] = {
        {"the first motion sets the origin", true, {CursorMoved{500, 400}}, -1, nullptr},
        {"exactly 10 pixels stays",
         true,
         {CursorMoved{0, 0}, CursorMoved{6, 8}, CursorMoved{-10, 0}},
         -1,
         nullptr},
        {"10.01 pixels exits", true, {CursorMoved{0, 0}, CursorMoved{10.01, 0}}, 1, "mouse moved"},
        {"small moves add up from the first position",
         true,
         {CursorMoved{100, 100}, CursorMoved{104, 100}, CursorMoved{108, 100},
          CursorMoved{110.5, 100}},
         3,
         "mouse moved"},
        {"moving back and forth does not add up",
         true,
         {CursorMoved{100, 100}, CursorMoved{109, 100}, CursorMoved{100, 100},
          CursorMoved{109, 100}},
         -1,
         nullptr},
        {"a key press", true, {KeyboardInput{true}}, 0, "key pressed"},
        {"a key release alone", true, {KeyboardInput{false}}, -1, nullptr},
        {"a button press", true, {MouseButtonInput{true}}, 0, "mouse or touch input"},
        {"a button release", true, {MouseButtonInput{false}}, 0, "mouse or touch input"},
        {"the wheel", true, {MouseWheel{}}, 0, "mouse or touch input"},
        {"a touch", true, {TouchInput{}}, 0, "mouse or touch input"},
        {"other events", true, {OtherWindowEvent{}, WindowResized{640, 480}}, -1, nullptr},
        {"without the flag nothing exits",
         false,
         {CursorMoved{0, 0}, CursorMoved{500, 500}, KeyboardInput{true}, MouseButtonInput{true},
          MouseWheel{}, TouchInput{}},
         -1,
         nullptr},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh loop per row resets the exit count, and clearing the capture after make_app
        // keeps the construction logs out of the check.
        loop = FakeLoop{};
        App app = make_app();
        capture.clear();
        app.set_exit_on_input(c.exit_on_input);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            app.on_window_event(loop, c.events[i]);
            // Before the exiting event the count must be 0 and from it on 1; rows with -1 expect 0
            // after every event.
            const int expected = static_cast<int>(i) >= c.exits_at && c.exits_at >= 0 ? 1 : 0;
            ASSERT_EQ(loop.exits, expected) << "after event " << i;
            // Feeding stops at the first exit, so the rest of the row is not sent.
            if (expected) break;
        }
        if (c.message != nullptr) {
            // An exit logs exactly one Info line, "Exiting: " followed by the reason.
            EXPECT_THAT(infos(), ElementsAre(std::string("Exiting: ") + c.message));
        } else {
            EXPECT_THAT(infos(), IsEmpty());
        }
    }
}

TEST_F(AppTest, CursorMovesWithoutTheFlagSetNoOrigin) {
    App app = make_app();
    // A move seen while the flag is off sets no origin.
    app.on_window_event(loop, CursorMoved{0, 0});
    app.set_exit_on_input(true);
    app.on_window_event(loop, CursorMoved{100, 100});  // the first position seen with the flag
    app.on_window_event(loop, CursorMoved{105, 100});
    // (100, 100) became the origin, so (105, 100) is 5 away; had (0, 0) counted, the move to (100,
    // 100) would be about 141 away and exit.
    EXPECT_EQ(loop.exits, 0);
}

TEST_F(AppTest, CloseDestroyAndSignalsEndNormally) {
    // Both a close request and a destroyed window end through exit() with "Window closed" and no
    // failure.
    for (const WindowEvent& event :
         {WindowEvent{WindowCloseRequested{}}, WindowEvent{WindowDestroyed{}}}) {
        loop = FakeLoop{};
        App app = make_app();
        capture.clear();
        app.on_window_event(loop, event);
        EXPECT_EQ(loop.exits, 1);
        EXPECT_TRUE(loop.failures.empty());
        EXPECT_THAT(infos(), ElementsAre("Window closed"));
    }
}

TEST_F(AppTest, ResizeReachesTheView) {
    App app = started_app();
    app.on_window_event(loop, WindowResized{1280, 800});
    // The new size reaches the renderer as an unsigned width and height pair.
    EXPECT_THAT(clock->resizes, ElementsAre(std::pair{1280u, 800u}));
    App without_view = make_app();
    // This App was never started, so it has no view, and the event must be handled without one.
    without_view.on_window_event(loop, WindowResized{1, 1});  // nothing to reach
}

TEST_F(AppTest, AnExposedWindowIsDrawnAgain) {
    App app = started_app();
    app.on_window_event(loop, RedrawRequested{});
    const std::size_t frames = clock->frames.size();
    const int requests = loop.redraw_requests;
    // Exposure asks the loop for one redraw, and that redraw draws a frame.
    app.on_window_event(loop, WindowExposed{});
    EXPECT_EQ(loop.redraw_requests, requests + 1);
    app.on_window_event(loop, RedrawRequested{});
    EXPECT_EQ(clock->frames.size(), frames + 1);
}

TEST_F(AppTest, AFailedRedrawEndsTheLoopButStillShowsTheWindow) {
    // The start's redraw gets Pending, which still counts as drawn and shows the window; the next
    // redraw gets the failure.
    creation->pending->results.push_back(PendingClockRenderer::Pending{});
    creation->pending->results.push_back(
        PendingClockRenderer::Failed{"Renderer preparation panicked"});
    App app = make_app();
    app.on_start(loop);
    EXPECT_EQ(loop.window->shows, 1);
    app.on_window_event(loop, RedrawRequested{});
    EXPECT_EQ(loop.exits, 1);
    // The failure ends the loop, and the window is neither hidden nor shown again.
    EXPECT_EQ(loop.window->shows, 1);
}

TEST_F(AppTest, TheFirstRedrawEventShowsAWindowNotShownYet) {
    creation->pending->results.push_back(PendingClockRenderer::Pending{});
    App app = make_app();
    app.on_start(loop);
    // Here the start's redraw succeeded, so it showed the window already.
    EXPECT_EQ(loop.window->shows, 1);
    app.on_window_event(loop, RedrawRequested{});
    // A redraw after the window is already shown does not call show() again.
    EXPECT_EQ(loop.window->shows, 1) << "shown once";
}

class AppIdleTest : public AppTest {};

TEST_F(AppIdleTest, WhilePendingTheLoopSleepsUntilTheNextLoadingFrame) {
    // The loading frame is due 16 ms after the start.
    creation->pending->next_loading_frame = clocks().now + milliseconds(16);
    App app = make_app();
    app.on_start(loop);
    ASSERT_TRUE(app.view()->is_pending());
    const int requests = loop.redraw_requests;

    clocks().now += milliseconds(5);
    app.on_idle(loop);
    // At 5 ms the deadline is not reached, so on_idle only asks to be woken at the next loading
    // frame.
    EXPECT_EQ(loop.wake_up, creation->pending->next_loading_frame);
    EXPECT_EQ(loop.redraw_requests, requests) << "no redraw before the deadline";

    // 5 + 11 = 16 ms reaches the deadline exactly, which is enough for a redraw with no further
    // wait.
    clocks().now += milliseconds(11);
    loop.wake_up.reset();
    app.on_idle(loop);
    EXPECT_EQ(loop.redraw_requests, requests + 1);
    EXPECT_FALSE(loop.wake_up.has_value());
}

// on_idle waits for the renderer's next_redraw first; once that is cleared it falls back to the
// view's next tick, and reaching either exactly requests a redraw.
TEST_F(AppIdleTest, TheRenderersNextRedrawThenTheTick) {
    App app = started_app();
    app.on_window_event(loop, RedrawRequested{});
    const int requests = loop.redraw_requests;

    clock->next_redraw = clocks().now + milliseconds(16);
    app.on_idle(loop);
    EXPECT_EQ(loop.wake_up, clock->next_redraw);
    EXPECT_EQ(loop.redraw_requests, requests);

    clocks().now += milliseconds(16);
    loop.wake_up.reset();
    app.on_idle(loop);
    EXPECT_EQ(loop.redraw_requests, requests + 1);
    EXPECT_FALSE(loop.wake_up.has_value());

    clock->next_redraw.reset();
    app.on_idle(loop);
    EXPECT_EQ(loop.wake_up, app.view()->next_tick());
    EXPECT_EQ(loop.redraw_requests, requests + 1);

    clocks().now = app.view()->next_tick();
    loop.wake_up.reset();
    app.on_idle(loop);
    EXPECT_EQ(loop.redraw_requests, requests + 2);
}

TEST_F(AppIdleTest, AWindowNotShownIsPolledThenShownAfterThreeSeconds) {
    // The first redraw failed: the window exists but stays hidden.
    creation->pending->results.push_back(PendingClockRenderer::Failed{"bad"});
    App app = make_app();
    app.on_start(loop);
    ASSERT_TRUE(app.has_window());
    ASSERT_FALSE(app.window_shown());

    // At exactly SHOW_TIMEOUT the window is only polled, with the wake-up set one poll interval
    // ahead.
    clocks().now += SHOW_TIMEOUT;
    app.on_idle(loop);
    EXPECT_EQ(loop.wake_up, clocks().now + SHOW_POLL_INTERVAL);
    EXPECT_EQ(loop.window->shows, 0) << "not more than 3 s yet";

    // One millisecond later the timeout is passed and the hidden window is shown.
    clocks().now += milliseconds(1);
    app.on_idle(loop);
    EXPECT_EQ(loop.window->shows, 1);
    EXPECT_TRUE(app.window_shown());

    // An App that never started has no window, so on_idle sets no wake-up.
    App without_window = make_app();
    loop.wake_up.reset();
    without_window.on_idle(loop);
    EXPECT_FALSE(loop.wake_up.has_value());
}

}  // namespace
}  // namespace vantorell::testing
