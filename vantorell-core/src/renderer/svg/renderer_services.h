#pragma once

// What the SVG renderer is given to run its jobs and read the time: the program starts
// threads and reads the steady clock; tests run jobs when they choose and set the time.

#include <memory>
#include <string_view>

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

struct RendererServices {
    std::shared_ptr<WorkerSpawner> spawner;
    std::shared_ptr<const MonotonicClock> clock;

    // An unnamed thread per job and the steady clock.
    static RendererServices program() {
        return {std::make_shared<ExitOnFailureSpawner>(std::make_shared<ThreadSpawner>()),
                make_steady_clock()};
    }
};

}  // namespace vantorell::renderer
