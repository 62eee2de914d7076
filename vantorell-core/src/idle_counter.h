#pragma once

// Counts how often one thread of this process woke up and how much processor time the
// whole process used over a stretch of time, to check that an idle loop really sleeps.

#include <chrono>
#include <cstdint>

namespace vantorell {

struct IdleFigures {
    double seconds = 0.0;
    // Sleeps of the thread that ended (its voluntary context switches).
    std::uint64_t wakeups = 0;
    // User and system time of every thread of the process.
    double cpu_seconds = 0.0;

    double wakeups_per_second() const { return seconds > 0.0 ? wakeups / seconds : 0.0; }
    // Percent of one core.
    double cpu_percent() const { return seconds > 0.0 ? 100.0 * cpu_seconds / seconds : 0.0; }
};

class IdleCounter {
public:
    // The calling thread's id, to count another thread's wake-ups from elsewhere.
    static int current_thread();

    // Starts counting now, for the thread with this id (of this process).
    explicit IdleCounter(int thread = current_thread());
    // The figures since construction.
    IdleFigures figures() const;

private:
    int thread_;
    std::chrono::steady_clock::time_point start_;
    std::uint64_t start_switches_;
    double start_cpu_;
};

}  // namespace vantorell
