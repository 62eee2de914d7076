/*
 * Wakes a poll() loop through a pipe: wake writes one byte to the write end, and take reads the
 * read end until nothing is left. When pipe2 fails, both descriptors stay -1 and every call does
 * nothing.
 */
#include "wake_pipe.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vantorell {

WakePipe::WakePipe() {
    int fds[2];
    // Non-blocking ends mean that wake never stalls on a full pipe and that take's loop stops once
    // the pipe is empty.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = fds[0];
    write_fd_ = fds[1];
}

WakePipe::~WakePipe() {
    // Both descriptors are set together, so testing one is enough.
    if (read_fd_ < 0) return;
    close(write_fd_);
    close(read_fd_);
}

void WakePipe::wake() const {
    if (write_fd_ < 0) return;
    // errno is restored because wake may run inside a signal handler.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(write_fd_, &byte, 1);
    errno = saved;
}

bool WakePipe::take() {
    if (read_fd_ < 0) return false;
    bool any = false;
    char buffer[64];
    while (read(read_fd_, buffer, sizeof buffer) > 0) any = true;
    return any;
}

}  // namespace vantorell
