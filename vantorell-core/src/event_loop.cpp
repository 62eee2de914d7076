#include "event_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <poll.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fmt/format.h>

#include "close_signals.h"
#include "log/log.h"
#include "preview_child_window.h"
#include "sdl_clock_window.h"
#include "sdl_x11_handles.h"
#include "wake_pipe.h"
#include "window_visual.h"
#include "x11_error_handler.h"

namespace vantorell {

namespace {

using Instant = std::chrono::steady_clock::time_point;

// The X11 connection SDL reads its events from.
Display* sdl_display(SDL_Window* window) {
    auto handles = x11_handles(window);
    return handles.ok() ? handles->display : nullptr;
}

// The window manager's full-screen state, set on a window that is not mapped yet: a window
// manager reads it when the window is mapped (and covers panels and docks).
void ask_for_full_screen_state(SDL_Window* window) {
    auto handles = x11_handles(window);
    if (!handles.ok()) return;
    Display* display = handles->display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, handles->window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&full_screen), 1);
    XFlush(display);
}

// SDL makes its next window with the visual that its hint names (its own choice when the
// hint is empty), chosen on a short connection of our own: SDL's is reached only through a
// window.
void choose_sdl_window_visual() {
    std::string visual_id;
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                      &XCloseDisplay);
    if (display) {
        Display* raw = display.get();
        const VisualID inherited = XVisualIDFromVisual(DefaultVisual(raw, DefaultScreen(raw)));
        if (const auto chosen = window_visual(raw, inherited)) {
            visual_id = std::to_string(chosen->id);
        }
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual_id.c_str());
}

Result<SDL_Window*> create_sdl_window(const WindowAttributes& attributes) {
    Uint32 flags = attributes.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    int width = static_cast<int>(std::lround(attributes.logical_width));
    int height = static_cast<int>(std::lround(attributes.logical_height));
    if (attributes.physical_size) {
        width = static_cast<int>(std::min<std::uint32_t>(attributes.physical_size->width, 32767));
        height = static_cast<int>(std::min<std::uint32_t>(attributes.physical_size->height, 32767));
    }
    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    if (attributes.position) std::tie(x, y) = *attributes.position;
    if (!attributes.decorations) flags |= SDL_WINDOW_BORDERLESS;
    if (attributes.fullscreen) {
        // A hidden window keeps its creation size until shown: made at the monitor's size,
        // the renderer is prepared once, for the screen.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            x = bounds.x;
            y = bounds.y;
            width = bounds.w;
            height = bounds.h;
        }
        // SDL's own full screen blocks the show for up to 100 ms while it watches for the
        // window manager (all of it where there is none); a borderless window at the
        // monitor's bounds that asks for the full-screen state before it is mapped is the
        // same window without the wait.
        flags |= SDL_WINDOW_BORDERLESS;
    }
    choose_sdl_window_visual();
    SDL_Window* window = SDL_CreateWindow(attributes.title.c_str(), x, y, std::max(width, 1),
                                          std::max(height, 1), flags);
    if (window == nullptr) return make_error(SDL_GetError());
    if (attributes.fullscreen) ask_for_full_screen_state(window);
    return window;
}

}  // namespace

struct EventLoop::State final : EventLoopControl {
    bool exit_requested = false;
    std::optional<std::string> failure;
    std::optional<Instant> wake_up;
    bool redraw_requested = false;
    // The window the loop serves, looked at only while the App holds it.
    std::weak_ptr<SdlClockWindow> window;
    std::optional<WindowSize> last_size;
    std::optional<ProcessXErrorHandler> x_errors;
    std::optional<CloseSignals> signals;
    // Written by workers whose results wait to be drawn.
    std::shared_ptr<WakePipe> wakes = std::make_shared<WakePipe>();
    // Read by other threads that measure the loop.
    std::atomic<std::uint64_t> sleeps{0};

    void exit() override { exit_requested = true; }
    void fail(std::string error) override {
        failure = std::move(error);
        exit_requested = true;
    }
    void wait_until(Instant instant) override { wake_up = instant; }
    void request_redraw() override { redraw_requested = true; }
    std::shared_ptr<const LoopWaker> waker() override { return wakes; }
    Result<std::shared_ptr<AppWindow>> create_window(const WindowAttributes& attributes) override;

    std::optional<WindowEvent> translate(const SDL_Event& event);
    // WindowDestroyed when a raw X event says that the window was destroyed (by another
    // client: SDL says nothing of it).
    std::optional<WindowEvent> destroyed(const SDL_Event& event);
    CursorMoved pointer_on_screen();
    // Events that SDL does not deliver: a signal, the preview host's window destroyed (a
    // host that changed its size has the child follow it).
    std::optional<WindowEvent> outside_event();
    // Sleeps until SDL's connection, the preview's connection, a signal or a wake has
    // something, or `timeout_ms` (-1: no limit) has passed.
    void wait(int timeout_ms);
};

Result<std::shared_ptr<AppWindow>> EventLoop::State::create_window(
    const WindowAttributes& attributes) {
    std::shared_ptr<SdlClockWindow> made;
    if (attributes.parent) {
        const WindowSize size = attributes.physical_size.value_or(WindowSize{800, 600});
        auto child = PreviewChildWindow::create(*attributes.parent, size);
        if (!child.ok()) return std::move(child).take_error();
        SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>((*child)->window()));
        if (window == nullptr) return make_error(SDL_GetError());
        made = std::make_shared<SdlClockWindow>(window, std::move(*child));
        // SDL selects nothing on a window it did not make: it should see the child's
        // exposures and mapping, never its input.
        if (Display* display = sdl_display(window)) {
            XSelectInput(display, made->preview_child()->window(),
                         ExposureMask | StructureNotifyMask);
            XFlush(display);
        }
    } else {
        auto window = create_sdl_window(attributes);
        if (!window.ok()) return std::move(window).take_error();
        made = std::make_shared<SdlClockWindow>(*window);
    }
    window = made;
    last_size = made->inner_size();
    return std::shared_ptr<AppWindow>(made);
}

CursorMoved EventLoop::State::pointer_on_screen() {
    // Asked of the server: SDL's own global position is only refreshed by raw device
    // motion, which a warped pointer never makes.
    auto shared = window.lock();
    if (Display* display = shared ? sdl_display(shared->sdl_window()) : nullptr) {
        Window root = 0;
        Window child = 0;
        int root_x = 0;
        int root_y = 0;
        int x = 0;
        int y = 0;
        unsigned int buttons = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x,
                          &y, &buttons)) {
            return CursorMoved{static_cast<double>(root_x), static_cast<double>(root_y)};
        }
    }
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return CursorMoved{static_cast<double>(x), static_cast<double>(y)};
}

std::optional<WindowEvent> EventLoop::State::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // SIGTERM and SIGINT, or the last window closing.
            return WindowCloseRequested{};
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return WindowCloseRequested{};
                case SDL_WINDOWEVENT_EXPOSED:
                    return WindowExposed{};
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    auto shared = window.lock();
                    if (!shared) return std::nullopt;
                    const WindowSize size = shared->inner_size();
                    if (last_size == size) return std::nullopt;
                    last_size = size;
                    return WindowResized{size.width, size.height};
                }
                default:
                    return std::nullopt;
            }
        case SDL_KEYDOWN:
            return KeyboardInput{true};
        case SDL_KEYUP:
            return KeyboardInput{false};
        case SDL_MOUSEMOTION:
            // Window-relative positions jump when the window goes full screen.
            return pointer_on_screen();
        case SDL_MOUSEWHEEL:
            return MouseWheel{};
        case SDL_MOUSEBUTTONDOWN:
            return MouseButtonInput{true};
        case SDL_MOUSEBUTTONUP:
            return MouseButtonInput{false};
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return TouchInput{};
        case SDL_SYSWMEVENT:
            return destroyed(event);
        default:
            return std::nullopt;
    }
}

std::optional<WindowEvent> EventLoop::State::destroyed(const SDL_Event& event) {
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& x_event = message->msg.x11.event;
    if (x_event.type != DestroyNotify) return std::nullopt;
    auto shared = window.lock();
    if (!shared) return std::nullopt;
    auto handles = x11_handles(shared->sdl_window());
    if (!handles.ok() || x_event.xdestroywindow.window != handles->window) return std::nullopt;
    return WindowDestroyed{};
}

std::optional<WindowEvent> EventLoop::State::outside_event() {
    if (signals && signals->take()) return WindowCloseRequested{};
    auto shared = window.lock();
    if (PreviewChildWindow* child = shared ? shared->preview_child() : nullptr) {
        // A new size of the host reaches the App from SDL, as the child's own.
        child->follow_host();
        // Kept as long as the window: a destroyed host is reported on every pass.
        if (child->host_destroyed()) return WindowDestroyed{};
    }
    return std::nullopt;
}

void EventLoop::State::wait(int timeout_ms) {
    auto shared = window.lock();
    if (!shared) return;
    pollfd fds[4];
    nfds_t count = 0;
    if (Display* display = sdl_display(shared->sdl_window())) {
        // Events Xlib has already read would not make the descriptor readable.
        if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
        fds[count++] = pollfd{ConnectionNumber(display), POLLIN, 0};
    }
    if (const PreviewChildWindow* child = shared->preview_child()) {
        fds[count++] = pollfd{child->fd(), POLLIN, 0};
    }
    if (signals && signals->fd() >= 0) fds[count++] = pollfd{signals->fd(), POLLIN, 0};
    if (count == 0) {
        // Not an X11 window: SDL's own wait.
        SDL_WaitEventTimeout(nullptr, timeout_ms);
        return;
    }
    if (wakes->fd() >= 0) fds[count++] = pollfd{wakes->fd(), POLLIN, 0};
    shared.reset();
    poll(fds, count, timeout_ms);
}

EventLoop::EventLoop(std::unique_ptr<State> state) : state_(std::move(state)) {}
EventLoop::EventLoop(EventLoop&&) noexcept = default;
EventLoop& EventLoop::operator=(EventLoop&&) noexcept = default;

EventLoop::~EventLoop() {
    if (!state_) return;
    state_->x_errors.reset();
    state_->signals.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

Result<EventLoop> EventLoop::create() {
    // The message screen draws into SDL's window surface without a GL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL's handlers would only be seen at the next wake-up; the loop watches its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return make_error(fmt::format("Cannot start the window system: {}", SDL_GetError()));
    }
    // The window's destruction by another client comes only as a raw X event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    auto state = std::make_unique<State>();
    // After SDL's own handler, which passes errors on to Xlib's exiting default.
    state->x_errors.emplace();
    state->signals.emplace();
    return EventLoop(std::move(state));
}

Result<void> EventLoop::run(App& app) {
    State& loop = *state_;
    loop.exit_requested = false;
    loop.failure.reset();
    loop.redraw_requested = false;

    app.on_start(loop);
    SDL_Event event;
    while (!loop.exit_requested) {
        while (!loop.exit_requested && SDL_PollEvent(&event) != 0) {
            if (auto translated = loop.translate(event)) app.on_window_event(loop, *translated);
        }
        if (!loop.exit_requested) {
            if (auto outside = loop.outside_event()) app.on_window_event(loop, *outside);
        }
        if (loop.exit_requested) break;
        if (loop.redraw_requested) {
            loop.redraw_requested = false;
            app.on_window_event(loop, RedrawRequested{});
            if (loop.exit_requested) break;
        }
        loop.wake_up.reset();
        app.on_idle(loop);
        if (loop.exit_requested) break;
        if (loop.redraw_requested) continue;
        // Without a window there is nothing to wait for (SDL would poll every millisecond).
        if (loop.window.expired()) break;

        int timeout = -1;
        if (loop.wake_up) {
            const auto remaining = *loop.wake_up - std::chrono::steady_clock::now();
            const auto milliseconds =
                std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
            // A wake-up that has come delivers its redraw, never a wait of 0 ms.
            if (milliseconds <= 0) {
                loop.redraw_requested = true;
                continue;
            }
            timeout = static_cast<int>(
                std::min<long long>(milliseconds, std::numeric_limits<int>::max()));
        }
        loop.sleeps.fetch_add(1, std::memory_order_relaxed);
        loop.wait(timeout);
        if (loop.wakes->take()) loop.redraw_requested = true;
        if (loop.wake_up && std::chrono::steady_clock::now() >= *loop.wake_up) {
            loop.redraw_requested = true;
        }
    }
    if (loop.failure) return make_error(*loop.failure);
    return {};
}

std::uint64_t EventLoop::sleeps() const { return state_->sleeps.load(std::memory_order_relaxed); }

}  // namespace vantorell
