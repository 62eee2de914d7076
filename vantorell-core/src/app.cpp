/*
 * Runs the clock application through the event loop's callbacks. on_start makes the window and its
 * View once; on_window_event handles resizes, exposures, redraws and input; on_idle chooses how
 * long the loop sleeps. The window is created hidden and shown only once: after a successful
 * redraw, or by on_idle once SHOW_TIMEOUT has passed since the App was constructed. Both showing
 * and exposure invalidate the view, so the next redraw draws the whole frame again.
 */
#include "app.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "log/log.h"
#include "timing.h"

namespace vantorell {

namespace {

constexpr std::string_view kTarget = "vantorell_core::app";

void log_interval(std::uint64_t update_interval_ms) {
    log::info(kTarget, "Update interval: {} ms", update_interval_ms);
    log::info(kTarget, "");
}

}  // namespace

// start_ reads services_.now(), so services_ must be declared before start_ in the class, because
// members are initialised in declaration order.
App::App(ClockSource source, std::uint64_t update_interval_ms, ViewServices services)
    : source_(std::move(source)),
      services_(std::move(services)),
      start_(services_.now()),
      update_interval_ms_(update_interval_ms) {}

App::~App() = default;

Result<App> App::from_path(std::string path, std::uint64_t update_interval_ms,
                           ViewServices services) {
    auto source = ClockSource::from_path(std::move(path));
    if (!source.ok()) return std::move(source).take_error();
    // The interval is logged only after the source has been read, so a failed path logs nothing
    // here.
    log_interval(update_interval_ms);
    return App(std::move(*source), update_interval_ms, std::move(services));
}

App App::from_bytes(std::vector<std::uint8_t> bytes, std::uint64_t update_interval_ms,
                    ViewServices services) {
    ClockSource source = ClockSource::from_bytes(std::move(bytes));
    log_interval(update_interval_ms);
    return App(std::move(source), update_interval_ms, std::move(services));
}

void App::on_start(EventLoopControl& loop) {
    // Once a window exists, later start calls return at once, so the window and the view are made
    // only once.
    if (window_) return;
    PhaseTimer timer = PhaseTimer::create("Resume");

    WindowAttributes attributes;
    attributes.title = "Vantorell";
    attributes.visible = false;
    // A preview parent whose window id is 0 is ignored. Its size is clamped to at least 1, so a 0
    // x 0 parent gives a 1 x 1 child window.
    if (preview_parent_ && preview_parent_->window != 0) {
        attributes.parent = preview_parent_->window;
        attributes.physical_size =
            WindowSize{static_cast<std::uint32_t>(std::max(preview_parent_->width, 1)),
                       static_cast<std::uint32_t>(std::max(preview_parent_->height, 1))};
        attributes.position = std::pair{0, 0};
        attributes.decorations = false;
    }
    // Made at the monitor's size at once, so the renderer is not prepared twice.
    attributes.fullscreen = fullscreen_;
    auto window = loop.create_window(attributes);
    if (!window.ok()) {
        loop.fail(fmt::format("Failed to create the window: {}", window.error()));
        return;
    }
    timer.step("window creation");

    auto view =
        View::create(source_, *window, settings_, update_interval_ms_, services_, loop.waker());
    if (!view.ok()) {
        log::error(kTarget, "Renderer creation failed: {}", view.error().text());
        loop.exit();
        return;
    }
    timer.step("renderer setup");
    timer.total();

    // window_ and view_ are set only after both creations have succeeded, so after any failure
    // has_window() stays false.
    window_ = std::move(*window);
    view_.emplace(std::move(*view));

    if (!view_->redraw().ok()) {
        loop.exit();
        return;
    }
    show_window_once();
    loop.request_redraw();
}

void App::exit_for(EventLoopControl& loop, const char* reason) {
    log::info(kTarget, "Exiting: {}", reason);
    loop.exit();
}

void App::on_window_event(EventLoopControl& loop, const WindowEvent& event) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, WindowResized>) {
                if (view_) view_->resize(e.width, e.height);
            } else if constexpr (std::is_same_v<E, WindowCloseRequested> ||
                                 std::is_same_v<E, WindowDestroyed>) {
                log::info(kTarget, "Window closed");
                loop.exit();
            } else if constexpr (std::is_same_v<E, KeyboardInput>) {
                if (e.pressed && exit_on_input_) exit_for(loop, "key pressed");
            } else if constexpr (std::is_same_v<E, CursorMoved>) {
                if (!exit_on_input_) return;
                // The first cursor position seen becomes the origin. For example, with the origin
                // at (100, 100), a move to (106, 108) is exactly 10 away and does not exit, while
                // a move to (107, 108) is about 10.6 away and exits.
                if (!cursor_origin_) cursor_origin_ = std::pair{e.x, e.y};
                const auto [ox, oy] = *cursor_origin_;
                if (std::hypot(e.x - ox, e.y - oy) > EXIT_MOUSE_DISTANCE) {
                    exit_for(loop, "mouse moved");
                }
            } else if constexpr (std::is_same_v<E, MouseWheel> ||
                                 std::is_same_v<E, MouseButtonInput> ||
                                 std::is_same_v<E, TouchInput>) {
                if (exit_on_input_) exit_for(loop, "mouse or touch input");
            } else if constexpr (std::is_same_v<E, WindowExposed>) {
                // What was presented before the window was mapped, or while it was
                // covered, is gone.
                if (view_) view_->invalidate();
                if (window_) loop.request_redraw();
            } else if constexpr (std::is_same_v<E, RedrawRequested>) {
                // A failed redraw ends the loop, but the window is still shown.
                if (view_ && !view_->redraw().ok()) loop.exit();
                show_window_once();
            }
        },
        event);
}

void App::on_idle(EventLoopControl& loop) {
    const Instant now = services_.now();
    // Until the window is shown, the loop wakes every SHOW_POLL_INTERVAL. After 3000 ms the window
    // is shown whatever the state of the view.
    if (window_ && !window_shown_) {
        if (now - start_ > SHOW_TIMEOUT) {
            show_window_once();
        } else {
            loop.wait_until(now + SHOW_POLL_INTERVAL);
        }
    }
    if (!view_) return;

    const auto request_redraw = [&] {
        if (window_) loop.request_redraw();
    };
    // The checks run in a fixed order: a loading deadline first, then a pending redraw time, then
    // the next tick. Each one either sleeps until its time or, if that time has passed, asks for a
    // redraw.
    if (const auto deadline = view_->loading_deadline()) {
        // Sleep until the next loading frame is due: the worker it waits for needs the CPU.
        if (now < *deadline) {
            loop.wait_until(*deadline);
        } else {
            request_redraw();
        }
        return;
    }
    if (const auto next = view_->next_redraw()) {
        if (now < *next) {
            loop.wait_until(*next);
        } else {
            request_redraw();
        }
        return;
    }
    const Instant tick = view_->next_tick();
    if (tick > now) {
        // now() is read again, so the remaining span is measured from this later reading. For
        // example, a tick 400 ms after the first reading means a sleep of 400 ms from the second
        // one.
        loop.wait_until(services_.now() + (tick - now));
    } else {
        request_redraw();
    }
}

void App::show_window_once() {
    // The window is shown only once, and only if it exists.
    if (window_shown_ || !window_) return;
    window_->show();
    window_shown_ = true;
    // Frames presented before the window was mapped are lost.
    if (view_) view_->invalidate();
}

}  // namespace vantorell
