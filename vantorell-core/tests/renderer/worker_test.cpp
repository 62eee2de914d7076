// The one-shot channel and the worker top: one message at most, cancellation by dropping
// the receiver, and no exception that leaves a worker.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "log/capture.h"
#include "renderer/svg/one_shot.h"
#include "renderer/svg/renderer_services.h"
#include "renderer/svg/worker.h"
#include "worker_test_spawner.h"

namespace vantorell::renderer {
namespace {

using ::testing::ElementsAre;
using testing::TestSpawner;

// A message whose release the test can see.
using Tracked = std::shared_ptr<int>;

// Holds at most one message: `try_receive` gives empty, a message or closed, and `ready` is true
// once a message or a close is waiting.
TEST(OneShotChannel, IsEmptyUntilSentThenGivesTheMessageOnceThenClosed) {
    auto [sender, receiver] = make_one_shot<std::unique_ptr<int>>();
    EXPECT_TRUE(receiver.try_receive().empty());
    EXPECT_FALSE(receiver.ready());
    EXPECT_FALSE(sender.receiver_gone());
    // `send` consumes the sender, so each sender sends at most once; it returns true while the
    // receiver exists.
    EXPECT_TRUE(std::move(sender).send(std::make_unique<int>(7)));
    EXPECT_TRUE(receiver.ready());
    EXPECT_TRUE(receiver.ready()) << "asking takes nothing";

    auto first = receiver.try_receive();
    ASSERT_TRUE(first.has_message());
    EXPECT_EQ(**first.message, 7);
    // Once the message is taken, the channel reads closed on every later call.
    EXPECT_TRUE(receiver.try_receive().closed());
    EXPECT_TRUE(receiver.try_receive().closed());
}

TEST(OneShotChannel, ASenderDroppedWithoutSendingReadsAsClosed) {
    auto [sender, receiver] = make_one_shot<int>();
    EXPECT_FALSE(receiver.ready());
    { auto gone = std::move(sender); }
    // A sender destroyed unsent closes the channel, and `ready` turns true so a waiting loop also
    // wakes for the close.
    EXPECT_TRUE(receiver.ready());
    EXPECT_TRUE(receiver.try_receive().closed());
}

TEST(OneShotChannel, ASendToADroppedReceiverIsRefusedAndReleasesTheMessageOnTheSender) {
    auto [sender, receiver] = make_one_shot<Tracked>();
    { auto gone = std::move(receiver); }
    EXPECT_TRUE(sender.receiver_gone());
    Tracked message = std::make_shared<int>(1);
    std::weak_ptr<int> watch = message;
    // The refused send returns false, and the message is already destroyed by the time it returns,
    // on the sending side.
    EXPECT_FALSE(std::move(sender).send(std::move(message)));
    EXPECT_TRUE(watch.expired());
}

TEST(OneShotChannel, AReceiverDroppedBeforeReadingReleasesTheMessage) {
    auto [sender, receiver] = make_one_shot<Tracked>();
    Tracked message = std::make_shared<int>(1);
    std::weak_ptr<int> watch = message;
    ASSERT_TRUE(std::move(sender).send(std::move(message)));
    // A sent but unread message stays alive in the channel until the receiver goes.
    EXPECT_FALSE(watch.expired());
    { auto gone = std::move(receiver); }
    EXPECT_TRUE(watch.expired());
}

TEST(OneShotChannel, AMovedFromSenderCannotSendAgain) {
    auto [sender, receiver] = make_one_shot<int>();
    auto moved = std::move(sender);
    // The moved-from sender no longer reaches the channel: its send fails and delivers nothing,
    // while the moved-to one still sends.
    EXPECT_FALSE(std::move(sender).send(1));  // NOLINT(bugprone-use-after-move): on purpose
    EXPECT_TRUE(receiver.try_receive().empty());
    EXPECT_TRUE(std::move(moved).send(2));
    EXPECT_EQ(*receiver.try_receive().message, 2);
}

TEST(WorkerTop, AThrowingJobIsLoggedWithItsTextAndItsReceiverSeesClosed) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* logged;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("texture too large"); },
         "Worker 'restyle' stopped: texture too large"},
        {"other exception", [] { throw 42; }, "Worker 'restyle' stopped: unknown exception"},
    };
    // `run_worker` runs the job before returning, catches what it throws and logs "Worker '<name>'
    // stopped:" with what() or "unknown exception"; unwinding destroys the captured sender, so the
    // receiver reads closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::LogCapture capture;
        auto [sender, receiver] = make_one_shot<int>();
        run_worker("restyle", [sender = std::move(sender), raise = c.raise]() mutable {
            raise();
            std::move(sender).send(1);
        });
        EXPECT_TRUE(receiver.try_receive().closed());
        EXPECT_THAT(capture.messages(log::Level::Error), ElementsAre(c.logged));
    }
}

TEST(WorkerTop, ReleasesWhatTheJobOwnsBeforeReturning) {
    auto owned = std::make_shared<int>(3);
    std::weak_ptr<int> watch = owned;
    // The job and its captures are destroyed before `run_worker` returns.
    run_worker("job", [owned = std::move(owned)] {});
    EXPECT_TRUE(watch.expired());
}

// Signals the test once the job and everything it owns are gone: it is declared before the
// sender in a job's captures, so it is released after it.
struct DoneSignal {
    // Held through a shared_ptr, so a defaulted move leaves the source empty and only the last
    // holder sets the value, exactly once.
    std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
    DoneSignal() = default;
    DoneSignal(DoneSignal&&) = default;
    // Runs when the job's captures are destroyed, that is, after the job has finished and been
    // released.
    ~DoneSignal() {
        if (promise) promise->set_value();
    }
};

template <class T>
struct SignallingJob {
    // Members are destroyed in reverse order, so `sender` goes before `done`: by the time the
    // future is ready, the channel holds its final state.
    DoneSignal done;
    OneShotSender<T> sender;
};

TEST(ThreadSpawner, RunsTheJobOnAnotherThreadThatNeedsNoJoin) {
    auto [sender, receiver] = make_one_shot<std::thread::id>();
    SignallingJob<std::thread::id> job{DoneSignal{}, std::move(sender)};
    // The future is taken before the job moves into the lambda, whose copy is then the one that
    // signals.
    std::future<void> done = job.done.promise->get_future();
    ThreadSpawner spawner;
    spawner.spawn("probe", [job = std::move(job)]() mutable {
        std::move(job.sender).send(std::this_thread::get_id());
    });
    // Waiting on the signal stands in for a join, since the spawner returns no thread.
    done.wait();
    auto received = receiver.try_receive();
    ASSERT_TRUE(received.has_message());
    // The sent id differs from the test's own, so the job ran on another thread.
    EXPECT_NE(*received.message, std::this_thread::get_id());
}

TEST(ThreadSpawner, AThrowingJobEndsOnlyItsThread) {
    log::LogCapture capture;
    auto [sender, receiver] = make_one_shot<int>();
    SignallingJob<int> job{DoneSignal{}, std::move(sender)};
    std::future<void> done = job.done.promise->get_future();
    ThreadSpawner spawner;
    // The throw stays inside the job's thread: the test goes on, and the log has the same text
    // `run_worker` gives.
    spawner.spawn("broken", [job = std::move(job)] { throw std::logic_error("no such glyph"); });
    done.wait();
    EXPECT_TRUE(receiver.try_receive().closed());
    EXPECT_THAT(capture.messages(log::Level::Error),
                ElementsAre("Worker 'broken' stopped: no such glyph"));
}

// Counts its wakes and runs `on_wake` at each, to see what the woken loop would find.
class WatchingWaker final : public LoopWaker {
public:
    // In Thread mode this runs on the job's thread, hence the atomic counter; `on_wake` runs
    // inside the wake, so it sees what a woken loop would find.
    void wake() const override {
        ++wakes;
        if (on_wake) on_wake();
    }
    mutable std::atomic<int> wakes{0};
    std::function<void()> on_wake;
};

TEST(WakingSpawner, WakesOnceWhenAJobHasEndedHoweverItEndsWithItsResultWaiting) {
    struct Case {
        const char* name;
        std::function<void(OneShotSender<int>&&)> body;
        bool message;  // the woken loop finds the message, else the closed channel
        const char* logged;
    };
    const Case cases[] = {
        {"sends", [](OneShotSender<int>&& s) { std::move(s).send(4); }, true, nullptr},
        {"ends without sending", [](OneShotSender<int>&&) {}, false, nullptr},
        {"throws", [](OneShotSender<int>&&) { throw std::runtime_error("no glyph"); }, false,
         "Worker 'restyle' stopped: no glyph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::LogCapture capture;
        auto inner = std::make_shared<TestSpawner>(TestSpawner::Mode::OnDemand);
        auto waker = std::make_shared<WatchingWaker>();
        auto [sender, receiver] = make_one_shot<int>();
        std::optional<bool> ready_at_wake;
        std::optional<bool> message_at_wake;
        // The receiver is bound by reference through an init-capture, and the lambda is called
        // from inside the wake.
        waker->on_wake = [&, &receiver = receiver] {
            ready_at_wake = receiver.ready();
            message_at_wake = receiver.try_receive().has_message();
        };
        WakingSpawner spawner(inner, waker);
        spawner.spawn("restyle", [s = std::move(sender), body = c.body]() mutable {
            body(std::move(s));
        });
        // OnDemand mode keeps the job until `run_next`, so nothing has woken yet.
        EXPECT_EQ(waker->wakes, 0) << "not before the job has run";
        ASSERT_TRUE(inner->run_next());
        EXPECT_EQ(waker->wakes, 1);
        // At the wake the channel is already ready: the message was sent, or the sender destroyed,
        // before wake was called.
        EXPECT_EQ(ready_at_wake, true);
        EXPECT_EQ(message_at_wake, c.message);
        if (c.logged) {
            EXPECT_THAT(capture.messages(log::Level::Error), ElementsAre(c.logged));
        }
    }
}

TEST(WakingSpawner, AJobOnItsOwnThreadWakesFromThere) {
    auto inner = std::make_shared<TestSpawner>(TestSpawner::Mode::Thread);
    auto waker = std::make_shared<WatchingWaker>();
    std::thread::id woken_on;
    waker->on_wake = [&] { woken_on = std::this_thread::get_id(); };
    WakingSpawner spawner(inner, waker);
    std::thread::id ran_on;
    spawner.spawn("full size background", [&] { ran_on = std::this_thread::get_id(); });
    // join waits for the spawned thread, so the wake count and both ids are final.
    inner->join();
    EXPECT_EQ(waker->wakes, 1);
    // The wake comes from the job's own thread after the job ran, not from the spawning thread.
    EXPECT_EQ(woken_on, ran_on);
    EXPECT_NE(woken_on, std::this_thread::get_id());
}

TEST(TestSpawnerModes, OnDemandKeepsJobsUntilRunAndDropReleasesThemUnsent) {
    TestSpawner spawner(TestSpawner::Mode::OnDemand);
    auto [first_sender, first] = make_one_shot<int>();
    auto [second_sender, second] = make_one_shot<int>();
    spawner.spawn("a", [s = std::move(first_sender)]() mutable { std::move(s).send(1); });
    spawner.spawn("b", [s = std::move(second_sender)]() mutable { std::move(s).send(2); });
    EXPECT_TRUE(first.try_receive().empty());
    // `run_next` runs only the first queued job; "b" stays queued.
    ASSERT_TRUE(spawner.run_next());
    EXPECT_EQ(*first.try_receive().message, 1);
    // Dropping the queued jobs destroys their captured senders unsent, so "b"'s receiver reads
    // closed while `spawned` still counts both.
    spawner.drop_all();
    EXPECT_TRUE(second.try_receive().closed());
    EXPECT_EQ(spawner.spawned(), 2u);
}

TEST(TestSpawnerModes, ThreadModeJoins) {
    TestSpawner spawner(TestSpawner::Mode::Thread);
    auto [sender, receiver] = make_one_shot<int>();
    spawner.spawn("t", [s = std::move(sender)]() mutable { std::move(s).send(5); });
    // join waits for the thread, so the message is there to read.
    spawner.join();
    EXPECT_EQ(*receiver.try_receive().message, 5);
}

}  // namespace
}  // namespace vantorell::renderer
