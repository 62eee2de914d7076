// The event loop over SDL2 on the test's X server: a full-screen window that the server
// shows, a preview inside a host window made here, signals and the loop's sleep.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "visible_window_lock.h"
#include "app.h"
#include "assets/brimcove_svg.h"
#include "event_loop.h"
#include "idle_counter.h"
#include "log/capture.h"
#include "x11_error_trap.h"
#include "sdl_clock_window.h"
#include "view_fakes.h"

namespace vantorell::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// The colour FillRenderer paints, as 0xRRGGBB; probes compare pixels read through Xlib and masked
// to 24 bits with it, so a match at a point means the fill reached there.
constexpr Uint32 kFill = 0x2040c0;

// The sizes a renderer was given, in order; read by the probe's thread.
class Resizes {
public:
    // Called from the loop's thread through a renderer while another thread may read, hence the
    // lock.
    void add(WindowSize size) {
        std::lock_guard lock(mutex_);
        sizes_.push_back(size);
    }
    // Returns a copy taken under the lock, so the caller can walk it while add goes on.
    std::vector<WindowSize> sizes() const {
        std::lock_guard lock(mutex_);
        return sizes_;
    }

private:
    // mutable so that the const sizes() can still lock it.
    mutable std::mutex mutex_;
    std::vector<WindowSize> sizes_;
};

// Paints the whole of its window one colour through SDL's window surface, which has SDL's
// idea of the window's size.
class FillRenderer final : public ClockRenderer {
public:
    // The frame counter and resize log are shared with the test's Made, so the test can read them
    // after the renderer is gone.
    FillRenderer(SDL_Window* window, std::shared_ptr<std::atomic<int>> frames,
                 std::shared_ptr<Resizes> resizes)
        : window_(window), frames_(std::move(frames)), resizes_(std::move(resizes)) {}
    // A frame is counted even when SDL gives no surface, so frames counts render calls, not
    // successful paints.
    void render(const ClockTime&) override {
        if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
            SDL_FillRect(
                surface, nullptr,
                SDL_MapRGB(surface->format, kFill >> 16, (kFill >> 8) & 0xff, kFill & 0xff));
            SDL_UpdateWindowSurface(window_);
        }
        // Only FillRenderer increments this, and it exists only once SlowPending is ready, so a
        // count of zero means the renderer is still pending.
        ++*frames_;
    }
    // Only records the size; render fills whatever SDL's surface is, and the log is what
    // APreviewFollowsItsHostsSize compares.
    void resize(std::uint32_t width, std::uint32_t height) override {
        resizes_->add(WindowSize{width, height});
    }
    // The renderer asks for no redraw time of its own; frames come only when the loop decides to
    // draw.
    std::optional<Instant> next_redraw() const override { return std::nullopt; }

private:
    SDL_Window* window_;
    std::shared_ptr<std::atomic<int>> frames_;
    std::shared_ptr<Resizes> resizes_;
};

// Stays pending for `pending_for`, presenting "loading frames" at their pace, then paints.
class SlowPending final : public PendingClockRenderer {
public:
    // The deadline is fixed at construction, so the pending time counts from the moment the
    // factory is called.
    SlowPending(SDL_Window* window, std::shared_ptr<std::atomic<int>> frames,
                std::shared_ptr<std::atomic<int>> polls, std::shared_ptr<Resizes> resizes,
                std::chrono::milliseconds pending_for)
        : window_(window),
          frames_(std::move(frames)),
          polls_(std::move(polls)),
          resizes_(std::move(resizes)),
          until_(std::chrono::steady_clock::now() + pending_for) {}
    // Every call is counted. Before the deadline, last_ moves at most once per 16 ms, so loading
    // frames advance in 16 ms steps: polls at 0, 5 and 17 ms set it to 0, 0 and 17. After the
    // deadline a FillRenderer sharing the same counters is handed over.
    Poll poll() override {
        ++*polls_;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until_) return Ready{std::make_unique<FillRenderer>(window_, frames_, resizes_)};
        if (!last_ || now >= *last_ + 16ms) last_ = now;
        return Pending{};
    }
    // Nothing before the first poll; after it, 16 ms past the last loading frame, which is when
    // the loop may sleep until. WhilePendingTheLoopSleepsBetweenLoadingFrames bounds its poll
    // count on this.
    std::optional<Instant> next_loading_frame() const override {
        if (!last_) return std::nullopt;
        return *last_ + 16ms;
    }

private:
    SDL_Window* window_;
    std::shared_ptr<std::atomic<int>> frames_;
    std::shared_ptr<std::atomic<int>> polls_;
    std::shared_ptr<Resizes> resizes_;
    Instant until_;
    std::optional<Instant> last_;
};

// Held through shared_ptr so that the factory lambda, every renderer it makes and the test body
// all see the same counters and log.
struct Made {
    std::shared_ptr<std::atomic<int>> frames = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> polls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<Resizes> resizes = std::make_shared<Resizes>();
    // Set from the window's inner size when the factory runs; it stays empty when the factory is
    // never called, as when the window cannot be made.
    std::optional<WindowSize> size_at_creation;
};

// Starts from the system services and replaces only renderer creation; the clock source and
// settings passed in are ignored.
ViewServices painting_services(const std::shared_ptr<Made>& made,
                               std::chrono::milliseconds pending_for = 0ms) {
    ViewServices services = ViewServices::system();
    services.create_clock_renderer =
        [made, pending_for](const ClockSource&, const std::shared_ptr<ClockWindow>& window,
                            const SettingsMap&, const std::shared_ptr<const LoopWaker>&)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        made->size_at_creation = window->inner_size();
        // The concrete SDL window is needed to paint through its surface; any other ClockWindow
        // makes creation fail as fatal.
        auto* sdl = dynamic_cast<SdlClockWindow*>(window.get());
        if (sdl == nullptr) return renderer::CreateError::fatal("not an SDL window");
        // With pending_for at its default of 0, the first poll is already past the deadline and
        // returns Ready.
        return std::unique_ptr<PendingClockRenderer>(std::make_unique<SlowPending>(
            sdl->sdl_window(), made->frames, made->polls, made->resizes, pending_for));
    };
    return services;
}

// Up to 50 tries, 100 ms apart, about five seconds in all, because the test server can refuse
// connections for a moment; nullptr after that.
Display* open_display() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        std::this_thread::sleep_for(100ms);
    }
    return nullptr;
}

// Reads one pixel; a failed read gives 0xffffffff, which no masked 24-bit value such as kFill can
// equal, so a failed read never counts as a match.
unsigned long pixel_at(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xffffffff;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

// Runs `probe` on its own thread, with its own X connection, while the loop runs.
class Probe {
public:
    // The thread starts in the constructor; the probe runs only if a display connection opens, and
    // that connection is closed after it returns.
    template <class F>
    explicit Probe(F probe)
        : thread_([probe = std::move(probe)]() mutable {
              Display* display = open_display();
              if (display == nullptr) return;
              probe(display);
              XCloseDisplay(display);
          }) {}
    // Joining here means run_probed and the test scopes wait for the probe, so lambdas that
    // capture locals by reference finish before those locals end.
    ~Probe() { thread_.join(); }

private:
    std::thread thread_;
};

// Whether a loop is running in this process; probes stop waiting when it has ended.
std::atomic<bool> loop_running{false};

// Waits up to `limit` for `done`, while the loop runs.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 5000ms) {
    // Polls every 20 ms until done holds, the limit passes or the loop has stopped, then checks
    // done once more, so a condition met at the very end still counts.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end && loop_running) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

class EventLoopTest : public ::testing::Test {
protected:
    // The lock is taken before any window is made; as a member it is held until the fixture is
    // destroyed.
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "DISPLAY is not set: no X server to make windows on";
        }
        lock_.emplace();
        // Overwrites any existing value, so SDL uses its X11 driver on the test's server.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The test server refuses connections for a moment when many come at once.
        for (int attempt = 1;; ++attempt) {
            // At most 20 tries 50 ms apart; after the twentieth failure the assertion fails with
            // the last error and the test body is skipped.
            auto created = EventLoop::create();
            if (created.ok()) {
                loop_.emplace(std::move(*created));
                // Set before any probe starts, so eventually in a probe waits instead of returning
                // at once.
                loop_running = true;
                break;
            }
            ASSERT_LT(attempt, 20) << created.error();
            std::this_thread::sleep_for(50ms);
        }
    }
    std::vector<std::string> infos() const { return capture_.messages(log::Level::Info); }
    // loop_running is cleared once run returns, so a probe still inside eventually stops waiting.
    Result<void> run(App& app) {
        Result<void> result = loop_->run(app);
        loop_running = false;
        return result;
    }
    // Runs the loop while `probe` looks at the display from its own thread.
    template <class F>
    Result<void> run_probed(App& app, F probe) {
        // The probe is made before run and joined when this function returns, after the loop has
        // ended; the probe usually ends the loop itself, by a signal or by destroying the host.
        Probe prober(std::move(probe));
        return run(app);
    }

    // Declared first, so it is released last: the loop and its window are destroyed before the
    // lock goes.
    std::optional<VisibleWindowLock> lock_;
    log::LogCapture capture_;
    std::optional<EventLoop> loop_;
};

// The top-level window this process made, found by its title.
Window find_clock_window(Display* display) {
    // Children from XQueryTree come bottom to top in stacking order, so scanning from the end
    // finds the topmost window with the exact title; 0 when there is none or the query fails.
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &list, &count) == 0) {
        return 0;
    }
    for (unsigned int i = count; i-- > 0 && found == 0;) {
        char* name = nullptr;
        if (XFetchName(display, list[i], &name) && name != nullptr) {
            if (std::string(name) == "Vantorell") found = list[i];
            XFree(name);
        }
    }
    if (list != nullptr) XFree(list);
    return found;
}

// The atoms of the window's _NET_WM_STATE property, which a window manager reads at mapping.
std::vector<Atom> window_manager_state(Display* display, Window window) {
    // Asks for up to 64 32-bit items of type ATOM; any other type or format leaves the result
    // empty.
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success && data != nullptr) {
        if (format == 32) {
            // With format 32, Xlib hands back each item as a long in memory, hence the unsigned
            // long view.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            atoms.assign(values, values + count);
        }
        XFree(data);
    }
    return atoms;
}

// The probe waits for the fill at (640, 400) of the root, checks that the window's state lists the
// full-screen atom exactly once, then stays 1.5 s before SIGTERM. Expected: the renderer was
// created at the screen's width, and the loop closed on the signal with no "Exiting" line logged.
TEST_F(EventLoopTest, AFullScreenWindowIsMadeAtTheScreensSizeDrawnAndShownAndAStillMouseStays) {
    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made));
    app.set_fullscreen(true);
    app.set_exit_on_input(true);

    std::atomic<unsigned long> seen{0};
    std::atomic<int> screen_width{0};
    std::atomic<bool> asks_for_full_screen{false};
    Result<void> result = run_probed(app, [&](Display* display) {
        const Window root = DefaultRootWindow(display);
        screen_width = DisplayWidth(display, DefaultScreen(display));
        // The result is not checked here; the pixel is read again just below, so a timeout shows
        // up as a wrong colour.
        eventually([&] { return pixel_at(display, root, 640, 400) == kFill; });
        seen = pixel_at(display, root, 640, 400);
        const std::vector<Atom> state =
            window_manager_state(display, find_clock_window(display));
        asks_for_full_screen =
            std::count(state.begin(), state.end(),
                       XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)) == 1;
        // Well past the show and its motion events: a still mouse never ends it.
        std::this_thread::sleep_for(1500ms);
        // The signal goes to this process; the loop's handling of it is what logs "Window closed".
        kill(getpid(), SIGTERM);
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(seen.load(), kFill);
    ASSERT_TRUE(made->size_at_creation.has_value());
    EXPECT_EQ(made->size_at_creation->width, static_cast<std::uint32_t>(screen_width.load()));
    // Whatever window manager runs covers its panels with it too.
    EXPECT_TRUE(asks_for_full_screen.load());
    EXPECT_THAT(infos(), Contains("Window closed"));
    EXPECT_THAT(infos(), Not(Contains(HasSubstr("Exiting"))));
}

// The pointer is placed at (600, 400) before the clock shows, then moved 6 px and later 80 px to
// the right of that point. Expected: the loop survives the 6 px move and ends on the 80 px one,
// logging "Exiting: mouse moved".
TEST_F(EventLoopTest, MovingTheMouseFarEnoughEndsTheScreensaver) {
    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made));
    app.set_fullscreen(true);
    app.set_exit_on_input(true);
    std::atomic<bool> still_running_after_small_move{false};
    Result<void> result = run_probed(app, [&](Display* display) {
        const Window root = DefaultRootWindow(display);
        XWarpPointer(display, None, root, 0, 0, 0, 0, 600, 400);
        XSync(display, False);
        eventually([&] { return pixel_at(display, root, 640, 400) == kFill; });
        std::this_thread::sleep_for(300ms);
        XWarpPointer(display, None, root, 0, 0, 0, 0, 606, 400);
        XSync(display, False);
        std::this_thread::sleep_for(300ms);
        still_running_after_small_move = loop_running.load();
        XWarpPointer(display, None, root, 0, 0, 0, 0, 680, 400);
        XSync(display, False);
        // The loop should be gone by now; if not, end it so the test can fail.
        if (!eventually([&] { return !loop_running; }, 2000ms) && loop_running) {
            kill(getpid(), SIGTERM);
        }
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(still_running_after_small_move.load());
    EXPECT_THAT(infos(), Contains("Exiting: mouse moved"));
}

// A space key press is sent through XSendEvent straight to the clock window; the loop must end and
// log "Exiting: key pressed".
TEST_F(EventLoopTest, AKeyPressEndsTheScreensaver) {
    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made));
    app.set_fullscreen(true);
    app.set_exit_on_input(true);
    Result<void> result = run_probed(app, [&](Display* display) {
        eventually(
            [&] { return pixel_at(display, DefaultRootWindow(display), 640, 400) == kFill; });
        const Window window = find_clock_window(display);
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(display, XK_space);
        XSendEvent(display, window, True, KeyPressMask, &event);
        XSync(display, False);
        if (!eventually([&] { return !loop_running; }, 2000ms) && loop_running) {
            kill(getpid(), SIGTERM);
        }
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_THAT(infos(), Contains("Exiting: key pressed"));
}

// The same loop runs twice; each round clears the log and sets loop_running again, since the
// previous run cleared it. The time from kill to run's return must stay under 500 ms.
TEST_F(EventLoopTest, SigtermAndSigintCloseTheWindow) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        capture_.clear();
        loop_running = true;
        auto made = std::make_shared<Made>();
        App app = App::from_bytes({}, 1000, painting_services(made));
        // Written on the probe's thread and read here after the probe is joined.
        const auto sent = std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>();
        Result<void> result = run_probed(app, [&](Display*) {
            eventually([&] { return made->frames->load() > 0; });
            // The first frame means the renderer is ready; the 200 ms after it lets the loop
            // settle into waiting before the signal comes.
            std::this_thread::sleep_for(200ms);
            sent->store(std::chrono::steady_clock::now());
            kill(getpid(), signal_number);
        });
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_THAT(infos(), Contains("Window closed")) << signal_number;
        // Not left for the next tick: the signal wakes the loop.
        EXPECT_LT(ended - sent->load(), 500ms) << signal_number;
    }
}

// A mapped top-level window of 152 x 112, white, as a host's preview area.
Window make_host(Display* display) {
    // Placed at (20, 20) with no border and a white ground, so only the preview's fill can turn
    // its pixels kFill.
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 152,
                                            112, 0, 0, WhitePixel(display, DefaultScreen(display)));
    XMapWindow(display, host);
    XSync(display, False);
    return host;
}

// The host lives on a connection of its own, separate from the probe's. Expected: exactly one 152
// x 112 child painted at the host's centre (76, 56), key and pointer input that ends nothing
// within 1.2 s, and a loop that ends within 1 s of the host's destruction, logging "Window
// closed".
TEST_F(EventLoopTest, APreviewFillsItsHostIgnoresInputAndEndsWithIt) {
    Display* host_display = open_display();
    ASSERT_NE(host_display, nullptr);
    const Window host = make_host(host_display);

    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made));
    app.set_preview_parent(PreviewParent{host, 152, 112});

    std::atomic<unsigned int> child_width{0}, child_height{0}, children{0};
    std::atomic<unsigned long> seen{0};
    std::atomic<bool> ended_early{false};
    // Written on the probe's thread; read only after the probe is joined at the end of the block
    // below.
    std::chrono::steady_clock::time_point destroyed;
    // Cleared right after run returns, so ended_early tells whether the loop stopped before the
    // host was destroyed.
    std::atomic<bool> running{true};
    Result<void> result;
    {
        Probe probe([&](Display* display) {
            Window child = 0;
            eventually([&] {
                Window root = 0, parent = 0, *list = nullptr;
                unsigned int count = 0;
                if (XQueryTree(display, host, &root, &parent, &list, &count) == 0) return false;
                children = count;
                if (count > 0) child = list[0];
                if (list != nullptr) XFree(list);
                if (child == 0) return false;
                XWindowAttributes attributes{};
                XGetWindowAttributes(display, child, &attributes);
                return attributes.map_state == IsViewable &&
                       pixel_at(display, host, 76, 56) == kFill;
            });
            if (child != 0) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(display, child, &attributes);
                child_width = attributes.width;
                child_height = attributes.height;
                seen = pixel_at(display, host, 76, 56);
                // Input sent to the preview ends nothing.
                XEvent key{};
                key.xkey.type = KeyPress;
                key.xkey.window = child;
                key.xkey.same_screen = True;
                XSendEvent(display, child, True, KeyPressMask, &key);
                // Pointer moves of well over 100 px inside the preview.
                XWarpPointer(display, None, child, 0, 0, 0, 0, 10, 10);
                XWarpPointer(display, None, child, 0, 0, 0, 0, 140, 100);
                XSync(display, False);
            }
            std::this_thread::sleep_for(1200ms);
            ended_early = !running.load();
            destroyed = std::chrono::steady_clock::now();
            // Destroyed through host_display, the connection that created the host.
            XDestroyWindow(host_display, host);
            XSync(host_display, False);
        });
        result = run(app);
        // Set before the Probe is destroyed at the closing brace, so the probe thread can still
        // see it.
        running = false;
    }
    const auto ended = std::chrono::steady_clock::now();
    XCloseDisplay(host_display);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_FALSE(ended_early.load());
    EXPECT_EQ(children.load(), 1u);
    EXPECT_EQ(child_width.load(), 152u);
    EXPECT_EQ(child_height.load(), 112u);
    EXPECT_EQ(seen.load(), kFill);
    ASSERT_TRUE(made->size_at_creation.has_value());
    EXPECT_EQ(*made->size_at_creation, (WindowSize{152, 112}));
    EXPECT_LT(ended - destroyed, 1s);
    EXPECT_THAT(infos(), Contains("Window closed"));
}

// The child of the preview and what SDL draws into, if the host has one.
Window first_child(Display* display, Window host) {
    // The first of the host's children, or 0 if it has none or the query fails.
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    Window child = 0;
    if (XQueryTree(display, host, &root, &parent, &list, &count) != 0 && count > 0) {
        child = list[0];
    }
    if (list != nullptr) XFree(list);
    return child;
}

// Whether the window has this size and the host is painted to its far corner.
bool painted_at(Display* display, Window host, Window child, WindowSize size) {
    // Checks that the child is viewable at exactly this size and that host pixels at (1, 1) and at
    // (width - 2, height - 2) are kFill, so the fill covers the whole new area.
    XWindowAttributes attributes{};
    if (child == 0 || XGetWindowAttributes(display, child, &attributes) == 0) return false;
    return attributes.map_state == IsViewable &&
           attributes.width == static_cast<int>(size.width) &&
           attributes.height == static_cast<int>(size.height) &&
           pixel_at(display, host, static_cast<int>(size.width) - 2,
                    static_cast<int>(size.height) - 2) == kFill &&
           pixel_at(display, host, 1, 1) == kFill;
}

// A host that changes its size while the renderer is pending and while it draws: the child
// takes each new size, SDL's window (and so its surface) follows, and the renderer is
// resized to it once it is ready.
TEST_F(EventLoopTest, APreviewFollowsItsHostsSize) {
    // The renderer stays pending for 1500 ms. The first two sizes are applied while it is pending
    // and the child must follow each; then sizes 1 to 3 must be painted once it is ready, the last
    // repeating 240 x 180.
    Display* host_display = open_display();
    ASSERT_NE(host_display, nullptr);
    const Window host = make_host(host_display);

    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made, 1500ms));
    app.set_preview_parent(PreviewParent{host, 152, 112});

    const std::vector<WindowSize> sizes = {{300, 200}, {100, 80}, {240, 180}, {240, 180}};
    std::atomic<bool> resized_while_pending{false};
    std::vector<bool> followed(sizes.size(), false);
    Result<void> result;
    {
        Probe probe([&](Display* display) {
            eventually([&] { return first_child(display, host) != 0; });
            const Window child = first_child(display, host);
            // The second size replaces the first before the renderer is ready.
            for (std::size_t i = 0; i < 2; ++i) {
                // Resized through host_display, the connection that owns the host.
                XResizeWindow(host_display, host, sizes[i].width, sizes[i].height);
                XSync(host_display, False);
                followed[i] = eventually([&] {
                    XWindowAttributes attributes{};
                    return XGetWindowAttributes(display, child, &attributes) != 0 &&
                           attributes.width == static_cast<int>(sizes[i].width) &&
                           attributes.height == static_cast<int>(sizes[i].height);
                });
            }
            // Only FillRenderer counts frames, so zero here means both resizes took effect while
            // still pending.
            resized_while_pending = made->frames->load() == 0;
            // Starting at 1 waits for 100 x 80, already set, to be painted once the renderer is
            // ready, before the next sizes are applied.
            for (std::size_t i = 1; i < sizes.size(); ++i) {
                if (i > 1) {
                    XResizeWindow(host_display, host, sizes[i].width, sizes[i].height);
                    XSync(host_display, False);
                }
                followed[i] =
                    eventually([&] { return painted_at(display, host, child, sizes[i]); });
            }
            // Destroying the host is what ends the loop.
            XDestroyWindow(host_display, host);
            XSync(host_display, False);
        });
        result = run(app);
    }
    XCloseDisplay(host_display);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(resized_while_pending.load());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_TRUE(followed[i]) << sizes[i].width << "x" << sizes[i].height;
    }
    // Once ready, the last size of the pending time; then each new one; the same size again
    // is none.
    EXPECT_EQ(made->resizes->sizes(),
              (std::vector<WindowSize>{{100, 80}, {240, 180}}));
}

// XAllocID hands out an id that no window has yet. Expected: run fails with the host-window
// message and the factory is never reached.
TEST_F(EventLoopTest, AHostWindowThatDoesNotExistEndsTheLoopWithAnError) {
    Display* display = open_display();
    ASSERT_NE(display, nullptr);
    const Window missing = XAllocID(display);  // an id that names no window
    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made));
    app.set_preview_parent(PreviewParent{missing, 152, 112});
    auto result = run(app);
    XCloseDisplay(display);
    ASSERT_FALSE(result.ok());
    EXPECT_THAT(result.error(), HasSubstr("Failed to create the window: the host window"));
    EXPECT_FALSE(made->size_at_creation.has_value());
}

// A busy loop would poll the pending renderer thousands of times a second.
TEST_F(EventLoopTest, WhilePendingTheLoopSleepsBetweenLoadingFrames) {
    // Pending for 1000 ms with loading frames 16 ms apart gives about 62 polls; the bounds of 20
    // and 200 leave room for timing while ruling out a busy loop.
    auto made = std::make_shared<Made>();
    App app = App::from_bytes({}, 1000, painting_services(made, 1000ms));
    Result<void> result = run_probed(app, [&](Display*) {
        // The first frame means SlowPending turned ready.
        eventually([&] { return made->frames->load() > 0; });
        kill(getpid(), SIGTERM);
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_GT(made->polls->load(), 20);
    EXPECT_LT(made->polls->load(), 200);
}

// A job's result as the loop sees it: the renderer asks for a frame once it has arrived
// and takes it in with that frame; the job's worker wakes the loop from its own thread.
struct JobScript {
    // Set by the probe when a result "arrives" and cleared by the renderer's frame that takes it
    // in.
    std::atomic<bool> arrived{false};
    std::atomic<int> frames{0};
    std::shared_ptr<const LoopWaker> waker;  // set before the first frame
};

// While a result has arrived, next_redraw returns a default-constructed Instant, which the test
// relies on counting as already due; render clears the flag, so each result asks for one frame.
class JobRenderer final : public ClockRenderer {
public:
    explicit JobRenderer(std::shared_ptr<JobScript> job) : job_(std::move(job)) {}
    void render(const ClockTime&) override {
        job_->arrived = false;
        ++job_->frames;
    }
    void resize(std::uint32_t, std::uint32_t) override {}
    std::optional<Instant> next_redraw() const override {
        if (job_->arrived) return Instant{};
        return std::nullopt;
    }

private:
    std::shared_ptr<JobScript> job_;
};

// Ready at the very first poll, so the loop never shows loading frames.
class ReadyPending final : public PendingClockRenderer {
public:
    explicit ReadyPending(std::unique_ptr<ClockRenderer> renderer)
        : renderer_(std::move(renderer)) {}
    Poll poll() override { return Ready{std::move(renderer_)}; }
    std::optional<Instant> next_loading_frame() const override { return std::nullopt; }

private:
    std::unique_ptr<ClockRenderer> renderer_;
};

// With ticks an hour apart, only wakes can bring frames. A wake with no result must draw nothing
// within 300 ms; after arrived is set, a wake must bring a frame within 3 s that clears it.
TEST_F(EventLoopTest, AWakeFromAWorkerDrawsItsResultAtOnceAndOneWithoutAResultDrawsNothing) {
    auto job = std::make_shared<JobScript>();
    ViewServices services = ViewServices::system();
    services.create_clock_renderer =
        [job](const ClockSource&, const std::shared_ptr<ClockWindow>&, const SettingsMap&,
              const std::shared_ptr<const LoopWaker>& waker)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        job->waker = waker;
        return std::unique_ptr<PendingClockRenderer>(
            std::make_unique<ReadyPending>(std::make_unique<JobRenderer>(job)));
    };
    // Ticks an hour apart: only the wake can bring the frame.
    App app = App::from_bytes({}, 3'600'000, services);
    std::atomic<int> drawn_without_result{-1};
    std::atomic<bool> result_drawn{false};
    Result<void> result = run_probed(app, [&](Display*) {
        eventually([&] { return job->frames > 0; });
        std::this_thread::sleep_for(300ms);  // the frames of the show and its exposure
        const int before = job->frames;
        // A null waker means the factory never ran; the loop is ended here and the assertion after
        // run reports it.
        if (job->waker == nullptr) {
            kill(getpid(), SIGTERM);
            return;
        }
        job->waker->wake();  // a job that sent nothing yet
        std::this_thread::sleep_for(300ms);
        drawn_without_result = job->frames - before;
        job->arrived = true;
        job->waker->wake();
        result_drawn = eventually([&] { return job->frames > before; }, 3000ms);
        kill(getpid(), SIGTERM);
    });
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_NE(job->waker, nullptr) << "the loop's waker reaches the renderer";
    EXPECT_EQ(drawn_without_result.load(), 0);
    EXPECT_TRUE(result_drawn.load());
    EXPECT_FALSE(job->arrived.load()) << "the frame took the result in";
}

// Xlib's default handler would end this test process on each of these errors.
TEST_F(EventLoopTest, XErrorsOnStaleWindowsNeverEndTheProcessAndScopedTrapsStillCatch) {
    // Mapping an id that names no window makes the server send BadWindow, delivered at XSync to
    // the handler the loop installed. A scoped trap must still catch the unmap's error; the
    // destroy after it goes to the loop's handler again, and the process must survive both.
    Display* display = open_display();
    ASSERT_NE(display, nullptr);
    const Window stale = XAllocID(display);
    XMapWindow(display, stale);
    XSync(display, False);
    {
        X11ErrorTrap trap(display);
        XUnmapWindow(display, stale);
        const auto caught = trap.first_error();
        ASSERT_TRUE(caught.has_value());
        EXPECT_THAT(*caught, HasSubstr("BadWindow"));
    }
    XDestroyWindow(display, stale);  // after the trap: the loop's handler again
    XSync(display, False);
    XCloseDisplay(display);
}

// Red above 0xa0 and green below 0x60, blue unchecked: 0xc02010 counts, 0xc0c0c0 does not.
bool reddish(unsigned long pixel) { return (pixel >> 16) > 0xa0 && ((pixel >> 8) & 0xff) < 0x60; }

// The built-in face's SVG bytes, copied from the embedded asset.
std::vector<std::uint8_t> builtin_face() {
    return {assets::brimcove_svg.begin(), assets::brimcove_svg.end()};
}

// Whether any pixel of the rectangle satisfies `test`.
template <class F>
bool any_pixel(Display* display, Window window, int x, int y, int width, int height, F test) {
    // The whole rectangle is read in one request and the scan stops at the first match; a failed
    // read gives false.
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int row = 0; row < height && !found; ++row) {
        for (int column = 0; column < width && !found; ++column) {
            found = test(XGetPixel(image, column, row) & 0xffffff);
        }
    }
    XDestroyImage(image);
    return found;
}

// On a 1080-high screen the radius is 1080 * 0.9 / 2 = 486, and the 4 px strip runs down 486 / 6 =
// 81 px from the face's top, the outer 30 of its 180 units where the ring lies. The probe waits up
// to 30 s for it together with a black corner.
TEST_F(EventLoopTest, TheBuiltInClockIsDrawnFullScreen) {
    App app = App::from_bytes(builtin_face(), 1000);
    app.set_fullscreen(true);
    app.set_exit_on_input(true);
    std::atomic<bool> ring{false};
    std::atomic<unsigned long> corner{0xffffffff};
    Result<void> result = run_probed(app, [&](Display* display) {
        const Window root = DefaultRootWindow(display);
        const int width = DisplayWidth(display, DefaultScreen(display));
        const int height = DisplayHeight(display, DefaultScreen(display));
        // The red ring lies 150 to 180 face units out of 180, the face filling 90 % of
        // the shorter side: look along the vertical line above the centre.
        const int radius = static_cast<int>(height * 0.9 / 2);
        // The loading emblem is red too, on a ground of its own: wait for the clock's black.
        ring = eventually(
            [&] {
                // Stored on every try, so after a timeout the last read is what the test reports.
                corner = pixel_at(display, root, 2, 2);
                return corner.load() == 0 &&
                       any_pixel(display, root, width / 2 - 2, height / 2 - radius, 4,
                                 radius / 6, reddish);
            },
            30000ms);
        kill(getpid(), SIGTERM);
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(ring.load());
    EXPECT_EQ(corner.load(), 0u) << "black background";
    EXPECT_THAT(capture_.messages(log::Level::Error), ::testing::IsEmpty());
    EXPECT_THAT(infos(), Contains(::testing::StartsWith("First frame rendered")));
}

// The factory fails with a no-GPU error; run must still succeed, draw the message screen over
// black, and log exactly one error line joining its prefix and the adapter text.
TEST_F(EventLoopTest, WithoutAGpuTheMessageScreenIsShown) {
    ViewServices services = ViewServices::system();
    services.create_clock_renderer =
        [](const ClockSource&, const std::shared_ptr<ClockWindow>&, const SettingsMap&,
           const std::shared_ptr<const LoopWaker>&)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        return renderer::CreateError::no_gpu("Failed to find adapter: none here");
    };
    App app = App::from_bytes(builtin_face(), 1000, services);
    app.set_fullscreen(true);
    std::atomic<bool> logo{false}, text{false};
    std::atomic<unsigned long> corner{0xffffffff};
    Result<void> result = run_probed(app, [&](Display* display) {
        const Window root = DefaultRootWindow(display);
        const int width = DisplayWidth(display, DefaultScreen(display));
        const int height = DisplayHeight(display, DefaultScreen(display));
        // On a 1920 x 1080 screen the logo square has side 216, centred horizontally with its
        // bottom edge on the middle line.
        const int side = static_cast<int>(std::min(width, height) * 0.2);
        const auto lit = [](unsigned long pixel) { return pixel != 0; };
        logo = eventually([&] {
            return any_pixel(display, root, (width - side) / 2, height / 2 - side, side, side, lit);
        });
        // The title's baseline is 2.2 font sizes below the middle.
        const int font = std::max(static_cast<int>(height * 0.032), 12);
        text = any_pixel(display, root, width / 4, height / 2 + font, width / 2, 2 * font, lit);
        corner = pixel_at(display, root, 2, 2);
        kill(getpid(), SIGTERM);
    });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(logo.load());
    EXPECT_TRUE(text.load());
    EXPECT_EQ(corner.load(), 0u);
    EXPECT_THAT(
        capture_.messages(log::Level::Error),
        ::testing::ElementsAre(
            "No GPU, showing a message instead of the clock: Failed to find adapter: none here"));
}

}  // namespace
}  // namespace vantorell::testing
