#pragma once

// SIGTERM and SIGINT as a close request of the event loop. A signal only writes a byte to
// a pipe, which the loop's wait watches, so a kill (or a host's stop request) ends the
// program at once, whichever thread the signal lands on.

#include "wake_pipe.h"

namespace vantorell {

class CloseSignals {
public:
    // Installs the handlers for the whole process until destroyed (one at a time).
    CloseSignals();
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // The descriptor that becomes readable on a signal; -1 when no pipe could be made.
    int fd() const { return pipe_.fd(); }
    // Empties the pipe: whether a signal came since the last call.
    bool take() { return pipe_.take(); }

private:
    WakePipe pipe_;
};

}  // namespace vantorell
