/*
 * Routes SIGTERM and SIGINT to this object's wake pipe through a file-scope pointer. The
 * constructor saves the earlier handlers, and the destructor restores them before clearing the
 * pointer.
 */
#include "close_signals.h"

#include <atomic>
#include <csignal>

namespace vantorell {

namespace {

// A signal handler can only reach what lives outside any object.
std::atomic<const WakePipe*> signal_pipe{nullptr};
static_assert(std::atomic<const WakePipe*>::is_always_lock_free, "read by a signal handler");
struct sigaction previous_term {};
struct sigaction previous_int {};

void on_signal(int) {
    if (const WakePipe* pipe = signal_pipe.load()) pipe->wake();
}

}  // namespace

CloseSignals::CloseSignals() {
    // Without a pipe no handler is installed, so both signals keep their earlier behaviour.
    if (pipe_.fd() < 0) return;
    signal_pipe.store(&pipe_);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previous_term);
    sigaction(SIGINT, &action, &previous_int);
}

CloseSignals::~CloseSignals() {
    if (pipe_.fd() < 0) return;
    sigaction(SIGTERM, &previous_term, nullptr);
    sigaction(SIGINT, &previous_int, nullptr);
    signal_pipe.store(nullptr);
}

}  // namespace vantorell
