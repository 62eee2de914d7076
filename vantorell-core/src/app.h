#pragma once

// The application object: owns the clock source, the settings, the window and its view,
// and answers the event loop's three callbacks (start, window event, about to wait).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_window.h"
#include "clock_source.h"
#include "event_loop_control.h"
#include "result.h"
#include "settings/settings_map.h"
#include "view.h"
#include "view_services.h"
#include "window_event.h"

namespace vantorell {

// The window becomes visible at this age of the App at the latest.
inline constexpr std::chrono::milliseconds SHOW_TIMEOUT{3000};
// How often the loop wakes while the window waits to be shown.
inline constexpr std::chrono::milliseconds SHOW_POLL_INTERVAL{100};
// Physical pixels the cursor may move from where it was first seen.
inline constexpr double EXIT_MOUSE_DISTANCE = 10.0;

// The screensaver host's preview window: an X11 window id and its client size.
struct PreviewParent {
    std::uint64_t window = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class App {
public:
    using Instant = std::chrono::steady_clock::time_point;

    // Detects the format from the path; its error text is given unchanged.
    static Result<App> from_path(std::string path, std::uint64_t update_interval_ms,
                                 ViewServices services = ViewServices::system());
    static App from_bytes(std::vector<std::uint8_t> bytes, std::uint64_t update_interval_ms,
                          ViewServices services = ViewServices::system());

    void set_settings(SettingsMap settings) { settings_ = std::move(settings); }
    void set_preview_parent(std::optional<PreviewParent> parent) { preview_parent_ = parent; }
    void set_fullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
    void set_exit_on_input(bool exit_on_input) { exit_on_input_ = exit_on_input; }

    // The event loop's callbacks.
    void on_start(EventLoopControl& loop);
    void on_window_event(EventLoopControl& loop, const WindowEvent& event);
    void on_idle(EventLoopControl& loop);

    void show_window_once();

    const SettingsMap& settings() const { return settings_; }
    const std::optional<PreviewParent>& preview_parent() const { return preview_parent_; }
    bool fullscreen() const { return fullscreen_; }
    bool exit_on_input() const { return exit_on_input_; }
    bool window_shown() const { return window_shown_; }
    bool has_window() const { return window_ != nullptr; }
    const std::optional<View>& view() const { return view_; }

    App(App&&) noexcept = default;
    App& operator=(App&&) noexcept = default;
    ~App();

private:
    App(ClockSource source, std::uint64_t update_interval_ms, ViewServices services);
    void exit_for(EventLoopControl& loop, const char* reason);

    std::optional<PreviewParent> preview_parent_;
    std::optional<std::pair<double, double>> cursor_origin_;
    ClockSource source_;
    ViewServices services_;
    // Declared before the window: the view's renderer goes first.
    std::shared_ptr<AppWindow> window_;
    std::optional<View> view_;
    Instant start_;
    std::uint64_t update_interval_ms_ = 0;
    SettingsMap settings_;
    bool fullscreen_ = false;
    bool exit_on_input_ = false;
    bool window_shown_ = false;
};

}  // namespace vantorell
