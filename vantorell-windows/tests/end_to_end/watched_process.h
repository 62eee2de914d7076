#pragma once

// A process followed through a pidfd, so that its end is seen when it happens: a child the
// tests started, or one they found, such as the program run by a screensaver host.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace vantorell::end_to_end {

class WatchedProcess {
public:
    // The running process whose first argument is this path.
    static std::optional<WatchedProcess> find(const std::filesystem::path& program);
    // The process with this id, if it still runs.
    static std::optional<WatchedProcess> open(pid_t pid);
    WatchedProcess(WatchedProcess&& other) noexcept;
    WatchedProcess& operator=(WatchedProcess&& other) noexcept;
    ~WatchedProcess();

    pid_t pid() const { return pid_; }
    // Readable once the process has ended.
    int pidfd() const { return pidfd_; }
    std::optional<pid_t> parent() const;
    std::optional<uid_t> real_user() const;
    // Whether it ended before the deadline.
    bool wait_for_end(std::chrono::milliseconds timeout) const;
    // Its exit status (or -signal) once it ended, if this process may collect it: its own
    // child, or an orphan that came here with this process its subreaper.
    std::optional<int> collect() const;
    void send(int signal) const;

private:
    WatchedProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

    pid_t pid_;
    int pidfd_;
};

}  // namespace vantorell::end_to_end
