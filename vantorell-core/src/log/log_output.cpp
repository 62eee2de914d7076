#include "log/log_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vantorell::log {

LogOutput LogOutput::borrow(int fd) { return LogOutput(fd, false); }

Result<LogOutput> LogOutput::open_file(const std::string& path) {
    // Emptied once here; O_APPEND then keeps every line at the end even when another
    // process writes to the file meanwhile.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return make_error(std::strerror(errno));
    return LogOutput(fd, true);
}

LogOutput::LogOutput(LogOutput&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

LogOutput& LogOutput::operator=(LogOutput&& other) noexcept {
    if (this != &other) {
        if (owned_ && fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

LogOutput::~LogOutput() {
    if (owned_ && fd_ >= 0) ::close(fd_);
}

void LogOutput::write_all(std::string_view text) const {
    while (!text.empty()) {
        ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report a failing log output
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool LogOutput::is_terminal() const { return fd_ >= 0 && ::isatty(fd_) == 1; }

}  // namespace vantorell::log
