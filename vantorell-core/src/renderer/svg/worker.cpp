#include "renderer/svg/worker.h"

#include <exception>
#include <string>
#include <thread>

#include "log/log.h"

namespace vantorell::renderer {
namespace {

constexpr std::string_view TARGET = "vantorell_core::renderer::svg::worker";

}  // namespace

void run_worker(std::string_view name, WorkerJob job) {
    try {
        if (job) job();
    } catch (const std::exception& error) {
        log::error(TARGET, "Worker '{}' stopped: {}", name, error.what());
    } catch (...) {
        log::error(TARGET, "Worker '{}' stopped: unknown exception", name);
    }
    // What the job owns (its sender above all) goes now, after the reason was logged.
    job = WorkerJob();
}

void ThreadSpawner::spawn(std::string_view name, WorkerJob job) {
    std::thread([name = std::string(name), job = std::move(job)]() mutable {
        run_worker(name, std::move(job));
    }).detach();
}

}  // namespace vantorell::renderer
