#pragma once

// Monotonic time as the moving parts read it: the program reads the steady clock; tests
// use a clock whose time they set, so that fades can be checked at exact instants.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace vantorell {

class MonotonicClock {
public:
    using Instant = std::chrono::steady_clock::time_point;

    virtual ~MonotonicClock() = default;
    virtual Instant now() const = 0;
};

// The program's clock: std::chrono::steady_clock.
class SteadyClock final : public MonotonicClock {
public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that stands still until told otherwise; safe to set from another thread.
class TestClock final : public MonotonicClock {
public:
    explicit TestClock(Instant start = Instant{})
        : nanoseconds_(start.time_since_epoch().count()) {}

    Instant now() const override { return Instant(Instant::duration(nanoseconds_.load())); }
    void set(Instant instant) { nanoseconds_.store(instant.time_since_epoch().count()); }
    void advance(std::chrono::nanoseconds by) { nanoseconds_.fetch_add(by.count()); }

private:
    static_assert(std::is_same_v<Instant::duration::period, std::nano>);
    std::atomic<Instant::duration::rep> nanoseconds_;
};

// A shared steady clock, for renderers made without a clock of their own.
inline std::shared_ptr<const MonotonicClock> make_steady_clock() {
    return std::make_shared<SteadyClock>();
}

}  // namespace vantorell
