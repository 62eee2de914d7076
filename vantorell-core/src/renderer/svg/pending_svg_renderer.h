#pragma once

// The SVG renderer while its start-up worker prepares the first look: each poll draws a
// loading frame (at most one per 16 ms) until the worker's result arrives, then assembles
// the running SvgClockRenderer.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "renderer/svg/svg_clock_renderer.h"

namespace vantorell::renderer {

struct PollResult {
    enum class Kind { Pending, Ready, Error };

    Kind kind = Kind::Pending;
    std::unique_ptr<SvgClockRenderer> renderer;  // Ready
    std::string error;                           // Error

    static PollResult pending() { return {}; }
    static PollResult ready(std::unique_ptr<SvgClockRenderer> renderer) {
        return {Kind::Ready, std::move(renderer), {}};
    }
    static PollResult failed(std::string error) { return {Kind::Error, nullptr, std::move(error)}; }
};

class PendingSvgRenderer {
public:
    // Never blocks. After Ready or Error drop the pending renderer; dropping it while the
    // worker runs is harmless (the worker finishes and its result is discarded).
    PollResult poll();

    // When the last loading frame was presented; nothing before the first.
    std::optional<std::chrono::steady_clock::time_point> last_loading_frame() const;
    // When the next loading frame is due (16 ms after the last frame or the last failed
    // acquisition); nothing before the first attempt.
    std::optional<std::chrono::steady_clock::time_point> next_loading_frame() const;

    // The pending renderer's state; built by the set-up (pending_svg_state.h).
    struct State;
    explicit PendingSvgRenderer(std::unique_ptr<State> state);
    ~PendingSvgRenderer();
    PendingSvgRenderer(PendingSvgRenderer&&) noexcept;
    PendingSvgRenderer& operator=(PendingSvgRenderer&&) noexcept;

private:
    std::unique_ptr<State> state_;
};

}  // namespace vantorell::renderer
