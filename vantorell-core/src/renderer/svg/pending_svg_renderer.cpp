#include "renderer/svg/pending_svg_renderer.h"

namespace vantorell::renderer {

struct PendingSvgRenderer::State {};

PendingSvgRenderer::PendingSvgRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
PendingSvgRenderer::~PendingSvgRenderer() = default;
PendingSvgRenderer::PendingSvgRenderer(PendingSvgRenderer&&) noexcept = default;
PendingSvgRenderer& PendingSvgRenderer::operator=(PendingSvgRenderer&&) noexcept = default;

PollResult PendingSvgRenderer::poll() {
    return PollResult::failed("Renderer preparation panicked");
}

std::optional<std::chrono::steady_clock::time_point> PendingSvgRenderer::last_loading_frame()
    const {
    return std::nullopt;
}

}  // namespace vantorell::renderer
