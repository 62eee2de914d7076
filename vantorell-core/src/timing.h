#pragma once

// Timing of the steps of start-up, resume and resize, and the duration text of log lines.

#include <chrono>
#include <string>
#include <string_view>

namespace vantorell {

// A decimal number with the largest fitting unit and only the significant digits of its
// fraction: 1.5s, 12.345678ms, 800µs, 0ns. Negative durations count as 0.
std::string duration_text(std::chrono::nanoseconds duration);

// Logs how long each step of a phase ("Resume", "Startup", "Resize") took, and the total,
// with the target vantorell_core::timing.
class PhaseTimer {
public:
    // `phase` must outlive the timer (the phase names are literals).
    static PhaseTimer create(std::string_view phase);

    // Info "{phase}: {name} took {duration}", then the next step starts now.
    void step(std::string_view name);
    // Info "{phase}: total {duration}".
    void total() const;

    std::string_view phase() const { return phase_; }

private:
    explicit PhaseTimer(std::string_view phase);

    std::string_view phase_;
    std::chrono::steady_clock::time_point phase_start_;
    std::chrono::steady_clock::time_point step_start_;
};

}  // namespace vantorell
