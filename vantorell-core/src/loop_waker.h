#pragma once

// Wakes the event loop from any thread, so that what another thread finished is taken in
// at once instead of at the loop's next wake-up.

namespace vantorell {

class LoopWaker {
public:
    virtual ~LoopWaker() = default;
    // Safe from any thread; never blocks. Wakes that come before the loop looks are one.
    virtual void wake() const = 0;
};

}  // namespace vantorell
