#pragma once

// The per-window view: which renderer draws (the GPU clock, or the message screen without
// a GPU), whether a frame is due, and when the next regular tick comes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "clock_renderer.h"
#include "clock_source.h"
#include "clock_window.h"
#include "loop_waker.h"
#include "renderer/create_error.h"
#include "result.h"
#include "settings/settings_map.h"
#include "view_services.h"

namespace vantorell {

// Ticks fall this long after each whole period of the wall clock.
inline constexpr std::chrono::milliseconds TICK_SLACK{5};

class View {
public:
    using Instant = std::chrono::steady_clock::time_point;

    // NoGpu falls back to the message screen; Fatal (or a message screen that cannot be
    // made) fails. The renderer's workers wake the loop through `waker` when they end.
    static renderer::CreateResult<View> create(const ClockSource& source,
                                               std::shared_ptr<ClockWindow> window,
                                               const SettingsMap& settings, std::uint64_t period_ms,
                                               ViewServices services = ViewServices::system(),
                                               std::shared_ptr<const LoopWaker> waker = nullptr);

    // For every redraw event: polls a pending renderer, then draws a frame when one is due.
    // The error is the failed preparation's text (already logged).
    Result<void> redraw();
    void resize(std::uint32_t width, std::uint32_t height);
    std::optional<Instant> next_redraw() const;
    // While a renderer is pending: when the next loading frame is due.
    std::optional<Instant> loading_deadline() const;
    Instant next_tick() const { return next_tick_; }
    // What was on screen is lost (the window was shown or exposed): the next redraw draws.
    void invalidate() { frame_lost_ = true; }

    bool is_pending() const { return pending_ != nullptr; }
    bool has_renderer() const { return renderer_ != nullptr; }

    View(View&&) noexcept = default;
    View& operator=(View&&) noexcept = default;
    ~View();

private:
    View(ViewServices services, std::uint64_t period_ms);
    void tick();
    void move_tick(Instant now);

    ViewServices services_;
    std::unique_ptr<PendingClockRenderer> pending_;
    std::unique_ptr<ClockRenderer> renderer_;
    Instant next_tick_;
    Instant created_;
    std::uint64_t period_ms_ = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_resize_;
    bool first_frame_done_ = false;
    bool frame_lost_ = false;
};

}  // namespace vantorell
