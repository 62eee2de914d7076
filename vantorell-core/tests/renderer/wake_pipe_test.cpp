// The pipe that wakes the event loop: a wake from another thread ends a poll, one take
// empties any number of wakes, and a wake never blocks or changes errno.

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include <poll.h>

#include "wake_pipe.h"

namespace vantorell {
namespace {

// Whether the pipe is readable within `timeout_ms`.
bool readable(const WakePipe& pipe, int timeout_ms) {
    pollfd fd{pipe.fd(), POLLIN, 0};
    return poll(&fd, 1, timeout_ms) == 1 && (fd.revents & POLLIN) != 0;
}

TEST(WakePipe, AWakeFromAnotherThreadEndsAPollAndTakeSaysSoOnce) {
    WakePipe pipe;
    ASSERT_GE(pipe.fd(), 0);
    EXPECT_FALSE(pipe.take());
    std::thread waker([&] { pipe.wake(); });
    // Long enough never to be what ends the wait.
    EXPECT_TRUE(readable(pipe, 60'000));
    waker.join();
    EXPECT_TRUE(pipe.take());
    EXPECT_FALSE(pipe.take());
    EXPECT_FALSE(readable(pipe, 0));
}

TEST(WakePipe, MoreWakesThanThePipeHoldsNeverBlockAndOneTakeEmptiesThem) {
    WakePipe pipe;
    errno = EINTR;
    for (int i = 0; i < 200'000; ++i) pipe.wake();
    EXPECT_EQ(errno, EINTR) << "a full pipe's EAGAIN stays inside";
    EXPECT_TRUE(pipe.take());
    EXPECT_FALSE(readable(pipe, 0));
    pipe.wake();
    EXPECT_TRUE(pipe.take()) << "still wakes after it was full";
}

}  // namespace
}  // namespace vantorell
