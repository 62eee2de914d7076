/*
 * Takes a baseline at construction: the time, the thread's voluntary context switches and the
 * process's CPU time. figures() reports the difference from each.
 */
#include "idle_counter.h"

#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace vantorell {

namespace {

// A thread's voluntary context switches, from /proc: each is a sleep (a wait,
// a blocking call) that later ended in a wake-up.
std::uint64_t thread_switches(int thread) {
    // If the thread or /proc is missing, the stream fails, nothing is read, and the count is 0.
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::uint64_t total = 0;
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("voluntary_ctxt_switches:")) {
            total += std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // For example, 2 s and 500000 µs give 2.5 seconds.
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

// The kernel thread id, which names the thread's entry under /proc/self/task.
int IdleCounter::current_thread() { return static_cast<int>(gettid()); }

IdleCounter::IdleCounter(int thread)
    : thread_(thread),
      start_(std::chrono::steady_clock::now()),
      start_switches_(thread_switches(thread)),
      start_cpu_(process_cpu_seconds()) {}

IdleFigures IdleCounter::figures() const {
    IdleFigures figures;
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    figures.wakeups = thread_switches(thread_) - start_switches_;
    figures.cpu_seconds = process_cpu_seconds() - start_cpu_;
    return figures;
}

}  // namespace vantorell
