#pragma once

// SIGTERM and SIGINT as a close request of the event loop. A signal only writes a byte to
// a pipe, which the loop's wait watches, so a kill (or a host's stop request) ends the
// program at once, whichever thread the signal lands on.

namespace vantorell {

class CloseSignals {
public:
    // Installs the handlers for the whole process until destroyed (one at a time).
    CloseSignals();
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // The descriptor that becomes readable on a signal; -1 when no pipe could be made.
    int fd() const { return read_fd_; }
    // Empties the pipe: whether a signal came since the last call.
    bool take();

private:
    int read_fd_ = -1;
};

}  // namespace vantorell
