#pragma once

// What the SVG renderer is given to run its jobs and read the time: the program starts
// threads and reads the steady clock; tests run jobs when they choose and set the time.

#include <memory>
#include <string_view>

#include "loop_waker.h"
#include "monotonic_clock.h"
#include "renderer/svg/worker.h"

namespace vantorell::renderer {

// Starts jobs through another spawner. A thread that cannot be started ends the program
// with an error line naming the job instead of an uncaught exception: the clock cannot go
// on without its workers.
class ExitOnFailureSpawner final : public WorkerSpawner {
public:
    explicit ExitOnFailureSpawner(std::shared_ptr<WorkerSpawner> inner)
        : inner_(std::move(inner)) {}
    void spawn(std::string_view name, WorkerJob job) override;

private:
    std::shared_ptr<WorkerSpawner> inner_;
};

// Starts jobs through another spawner and wakes the event loop when each has ended, its
// message (or its closed channel) waiting: the frame that takes it in comes then, not at the
// next tick.
class WakingSpawner final : public WorkerSpawner {
public:
    WakingSpawner(std::shared_ptr<WorkerSpawner> inner, std::shared_ptr<const LoopWaker> waker)
        : inner_(std::move(inner)), waker_(std::move(waker)) {}
    void spawn(std::string_view name, WorkerJob job) override;

private:
    std::shared_ptr<WorkerSpawner> inner_;
    std::shared_ptr<const LoopWaker> waker_;
};

struct RendererServices {
    std::shared_ptr<WorkerSpawner> spawner;
    std::shared_ptr<const MonotonicClock> clock;

    // An unnamed thread per job, each waking the loop through `waker` (if any) when it ends,
    // and the steady clock.
    static RendererServices program(std::shared_ptr<const LoopWaker> waker = nullptr);
};

}  // namespace vantorell::renderer
