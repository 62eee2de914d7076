#pragma once

// What a view drives: a renderer that draws the clock (or a message) into its window.

#include <chrono>
#include <cstdint>
#include <optional>

#include "clock_time.h"

namespace vantorell {

class ClockRenderer {
public:
    virtual ~ClockRenderer() = default;

    // Draws one frame showing `time` and presents it; the renderer handles its own failures.
    virtual void render(const ClockTime& time) = 0;
    // The window's client area now has this size in physical pixels.
    virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
    // When the next frame is needed regardless of the regular tick; nothing means only
    // at the next tick.
    virtual std::optional<std::chrono::steady_clock::time_point> next_redraw() const = 0;
};

}  // namespace vantorell
