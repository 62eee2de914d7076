#pragma once

// A pipe whose read end a poll() watches: any thread, or a signal handler, writes a byte to
// end the wait, and the polling thread empties it.

#include "loop_waker.h"

namespace vantorell {

class WakePipe final : public LoopWaker {
public:
    // fd() is -1 when no pipe could be made; wake() then does nothing.
    WakePipe();
    ~WakePipe() override;
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // The descriptor that becomes readable on a wake.
    int fd() const { return read_fd_; }
    // Async-signal-safe, keeps errno. A full pipe is readable already: the byte is dropped.
    void wake() const override;
    // Empties the pipe: whether a wake came since the last call.
    bool take();

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

}  // namespace vantorell
