#pragma once

// What the application's callbacks may ask of the running event loop.

#include <chrono>
#include <memory>
#include <string>

#include "app_window.h"
#include "loop_waker.h"
#include "result.h"

namespace vantorell {

class EventLoopControl {
public:
    using Instant = std::chrono::steady_clock::time_point;

    virtual ~EventLoopControl() = default;

    virtual void exit() = 0;
    // Ends the loop with an error: the program cannot go on.
    virtual void fail(std::string error) = 0;
    // Wake up at `instant` at the latest; replaces the wake-up set before in this pass.
    virtual void wait_until(Instant instant) = 0;
    // A redraw event for the window arrives after the events waiting now.
    virtual void request_redraw() = 0;
    // Wakes the loop from any thread, which then asks for a redraw: a worker's result is
    // drawn when it arrives. Shared, so that a worker may outlive the loop.
    virtual std::shared_ptr<const LoopWaker> waker() = 0;
    virtual Result<std::shared_ptr<AppWindow>> create_window(
        const WindowAttributes& attributes) = 0;
};

}  // namespace vantorell
