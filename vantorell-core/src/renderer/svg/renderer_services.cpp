#include "renderer/svg/renderer_services.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "log/log.h"

namespace vantorell::renderer {

namespace {
constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";
}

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

}  // namespace vantorell::renderer
