#pragma once

// What the view is built from: renderer creation and the clocks it reads. The system's
// set uses the GPU clock renderer and the message screen; tests hand in fakes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "clock_renderer.h"
#include "clock_source.h"
#include "clock_time.h"
#include "clock_window.h"
#include "loop_waker.h"
#include "renderer/create_error.h"
#include "settings/settings_map.h"

namespace vantorell {

// A clock renderer whose first look is still being prepared.
class PendingClockRenderer {
public:
    using Instant = std::chrono::steady_clock::time_point;

    struct Pending {};
    struct Ready {
        std::unique_ptr<ClockRenderer> renderer;
    };
    struct Failed {
        std::string error;
    };
    using Poll = std::variant<Pending, Ready, Failed>;

    virtual ~PendingClockRenderer() = default;

    // Never blocks; while nothing has arrived it may present a loading frame.
    virtual Poll poll() = 0;
    // When the next loading frame is due: 16 ms after the last one presented, or after the
    // last attempt that could not present (so a lost surface never makes the loop spin);
    // nothing before the first attempt.
    virtual std::optional<Instant> next_loading_frame() const = 0;
};

struct ViewServices {
    using Instant = std::chrono::steady_clock::time_point;

    // The waker (if any) is the event loop's: the renderer's workers wake it when they end.
    std::function<renderer::CreateResult<std::unique_ptr<PendingClockRenderer>>(
        const ClockSource&, const std::shared_ptr<ClockWindow>&, const SettingsMap&,
        const std::shared_ptr<const LoopWaker>&)>
        create_clock_renderer;
    std::function<renderer::CreateResult<std::unique_ptr<ClockRenderer>>(
        const std::shared_ptr<ClockWindow>&)>
        create_message_renderer;
    std::function<Instant()> now;
    // Whole milliseconds since 1970-01-01T00:00:00Z by the wall clock (negative before).
    std::function<std::int64_t()> wall_clock_ms;
    std::function<ClockTime()> local_time;

    // The real renderers and clocks.
    static ViewServices system();
};

}  // namespace vantorell
