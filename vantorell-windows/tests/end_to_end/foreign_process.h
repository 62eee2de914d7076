#pragma once

// A process that the tests did not start themselves, such as the program run by a
// screensaver host, followed through a pidfd so that its end is seen when it happens.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace vantorell::end_to_end {

class ForeignProcess {
public:
    // The running process whose first argument is this path.
    static std::optional<ForeignProcess> find(const std::filesystem::path& program);
    // The process with this id, if it still runs.
    static std::optional<ForeignProcess> open(pid_t pid);
    ForeignProcess(ForeignProcess&& other) noexcept;
    ForeignProcess& operator=(ForeignProcess&& other) noexcept;
    ~ForeignProcess();

    pid_t pid() const { return pid_; }
    std::optional<pid_t> parent() const;
    std::optional<uid_t> real_user() const;
    // Whether it ended before the deadline.
    bool wait_for_end(std::chrono::milliseconds timeout) const;
    // Its exit status (or -signal) once it ended, if it came to this process to be
    // collected (as an orphan, with this process its subreaper).
    std::optional<int> collect() const;
    void send(int signal) const;

private:
    ForeignProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

    pid_t pid_;
    int pidfd_;
};

}  // namespace vantorell::end_to_end
