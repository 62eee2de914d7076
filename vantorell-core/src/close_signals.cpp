#include "close_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace vantorell {

namespace {

// A signal handler can only reach what lives outside any object.
std::atomic<int> signal_write_fd{-1};
struct sigaction previous_term {};
struct sigaction previous_int {};

void on_signal(int) {
    const int saved = errno;
    const int fd = signal_write_fd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

CloseSignals::CloseSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = fds[0];
    signal_write_fd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previous_term);
    sigaction(SIGINT, &action, &previous_int);
}

CloseSignals::~CloseSignals() {
    if (read_fd_ < 0) return;
    sigaction(SIGTERM, &previous_term, nullptr);
    sigaction(SIGINT, &previous_int, nullptr);
    close(signal_write_fd.exchange(-1));
    close(read_fd_);
}

bool CloseSignals::take() {
    if (read_fd_ < 0) return false;
    bool any = false;
    char buffer[64];
    while (read(read_fd_, buffer, sizeof buffer) > 0) any = true;
    return any;
}

}  // namespace vantorell
