/*
 * Follows a process through a pidfd from the pidfd_open system call, so that its end can be polled
 * for, its status collected and signals sent to that same process and not to a later one given its
 * id. Facts that the pidfd does not give, such as the first argument, the parent and the real
 * user, are read from the process's files under /proc. find scans /proc for a match and hands the
 * id to open. Moves pass the descriptor along, so exactly one object closes it.
 */
#include "watched_process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace vantorell::end_to_end {
namespace {

std::filesystem::path proc(pid_t pid) { return std::filesystem::path("/proc") / std::to_string(pid); }

// The text up to the first NUL of cmdline; empty when the process is gone or has no arguments.
std::string first_argument(pid_t pid) {
    std::ifstream in(proc(pid) / "cmdline", std::ios::binary);
    std::string argument;
    std::getline(in, argument, '\0');
    return argument;
}

// The first number of a "Name:" line of /proc/<pid>/status.
std::optional<long> status_field(pid_t pid, const std::string& name) {
    // For example "PPid:\t1" gives 1, and "Uid:" followed by four ids gives the first, the real
    // one.
    std::ifstream in(proc(pid) / "status");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(name + ":")) continue;
        std::istringstream fields(line.substr(name.size() + 1));
        long value = 0;
        if (fields >> value) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WatchedProcess> WatchedProcess::find(const std::filesystem::path& program) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes; "self" and the kernel's other entries are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (first_argument(pid) != program.string()) continue;
        std::optional<WatchedProcess> found = open(pid);
        // The id may have gone to another process between the two looks.
        if (found && first_argument(pid) == program.string()) return found;
    }
    return std::nullopt;
}

std::optional<WatchedProcess> WatchedProcess::open(pid_t pid) {
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Fails once the process no longer exists, among other reasons.
    if (pidfd < 0) return std::nullopt;
    return WatchedProcess(pid, pidfd);
}

WatchedProcess::WatchedProcess(WatchedProcess&& other) noexcept
    : pid_(other.pid_), pidfd_(std::exchange(other.pidfd_, -1)) {}

WatchedProcess& WatchedProcess::operator=(WatchedProcess&& other) noexcept {
    // Swapping hands this object's old descriptor to other, whose destructor then closes it.
    std::swap(pid_, other.pid_);
    std::swap(pidfd_, other.pidfd_);
    return *this;
}

WatchedProcess::~WatchedProcess() {
    if (pidfd_ >= 0) ::close(pidfd_);
}

std::optional<pid_t> WatchedProcess::parent() const {
    std::optional<long> value = status_field(pid_, "PPid");
    if (!value) return std::nullopt;
    return static_cast<pid_t>(*value);
}

std::optional<uid_t> WatchedProcess::real_user() const {
    std::optional<long> value = status_field(pid_, "Uid");
    if (!value) return std::nullopt;
    return static_cast<uid_t>(*value);
}

bool WatchedProcess::wait_for_end(std::chrono::milliseconds timeout) const {
    pollfd entry{.fd = pidfd_, .events = POLLIN, .revents = 0};
    // The pidfd becomes readable when the process ends; a poll error also reads as not ended.
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

std::optional<int> WatchedProcess::collect() const {
    siginfo_t info{};
    // WNOHANG keeps this from blocking; si_pid stays 0 while the process still runs, and waitid
    // fails when this process may not collect it.
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG) != 0 ||
        info.si_pid == 0)
        return std::nullopt;
    // When a signal ended it, si_status holds the signal: SIGTERM (15) gives -15.
    return info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
}

void WatchedProcess::send(int signal) const {
    ::syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0);
}

}  // namespace vantorell::end_to_end
