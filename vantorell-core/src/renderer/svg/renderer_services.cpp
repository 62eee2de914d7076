#include "renderer/svg/renderer_services.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "log/log.h"

namespace vantorell::renderer {

namespace {

constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";

// Wakes when it goes: after what was declared after it.
struct WakeOnExit {
    const LoopWaker& waker;
    ~WakeOnExit() { waker.wake(); }
};

}  // namespace

void ExitOnFailureSpawner::spawn(std::string_view name, WorkerJob job) {
    try {
        inner_->spawn(name, std::move(job));
    } catch (const std::exception& error) {
        log::error(kTarget, "Failed to start the {} thread: {}", name, error.what());
        // Other threads may be running: end without running static destructors under them.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
}

void WakingSpawner::spawn(std::string_view name, WorkerJob job) {
    inner_->spawn(name, [job = std::move(job), waker = waker_]() mutable {
        // The wake comes once the job and its sender are gone, also when the job throws:
        // the receiver then sees the message or the closed channel.
        const WakeOnExit wake{*waker};
        WorkerJob running = std::move(job);
        running();
    });
}

RendererServices RendererServices::program(std::shared_ptr<const LoopWaker> waker) {
    std::shared_ptr<WorkerSpawner> threads = std::make_shared<ThreadSpawner>();
    if (waker) threads = std::make_shared<WakingSpawner>(std::move(threads), std::move(waker));
    return {std::make_shared<ExitOnFailureSpawner>(std::move(threads)), make_steady_clock()};
}

}  // namespace vantorell::renderer
