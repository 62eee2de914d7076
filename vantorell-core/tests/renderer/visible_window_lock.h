#pragma once

// Window tests that show windows and read their pixels back from the X server run one at a
// time per display: side by side, a window of one (a full-screen clock) would cover another's.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vantorell::testing {

class VisibleWindowLock {
public:
    VisibleWindowLock() {
        const char* display = std::getenv("DISPLAY");
        const std::string name = std::string("/tmp/vantorell-visible-windows") +
                                 (display != nullptr ? display : "") + ".lock";
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~VisibleWindowLock() {
        if (fd_ >= 0) close(fd_);
    }
    VisibleWindowLock(const VisibleWindowLock&) = delete;
    VisibleWindowLock& operator=(const VisibleWindowLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace vantorell::testing
