#pragma once

// The window event loop over SDL2 (video only): starts the App once, drains the events,
// delivers a pending redraw, then sleeps until the next wake-up. SIGTERM and SIGINT
// arrive as a close request, and so does the destruction of a preview's host window.

#include <cstdint>
#include <memory>

#include "app.h"
#include "result.h"

namespace vantorell {

class EventLoop {
public:
    // Brings up SDL's video; the error says why it could not.
    static Result<EventLoop> create();

    // Runs until the App asks to exit. Fails only when the loop itself cannot go on.
    Result<void> run(App& app);
    // How often the loop has gone to sleep until its next wake-up; any thread may ask.
    std::uint64_t sleeps() const;

    EventLoop(EventLoop&&) noexcept;
    EventLoop& operator=(EventLoop&&) noexcept;
    ~EventLoop();

    struct State;

private:
    explicit EventLoop(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vantorell
