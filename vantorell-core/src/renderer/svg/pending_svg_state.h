#pragma once

// What the pending renderer holds while the start-up worker prepares the first look.

#include <memory>
#include <string>
#include <vector>

#include "renderer/render_surface.h"
#include "renderer/svg/loading_indicator.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/renderer_services.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/style_state.h"
#include "renderer/webgpu/handle.h"
#include "timing.h"

namespace vantorell::renderer {

struct PendingSvgRenderer::State {
    // Released last: Dawn waits and callbacks of everything below go through it.
    gpu::Instance instance;
    PreparationReceiver receiver;
    std::string svg;             // the first look's recoloured face
    std::string background_svg;  // its background
    std::vector<std::string> hidden_ids;
    StyleState style;  // after its first evaluation
    SurfaceConfig config;
    PhaseTimer timer;  // "Startup"
    LoadingIndicator loading;
    RendererServices services;
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<RenderSurface> surface;
    std::shared_ptr<const ClockPipelines> pipelines;
    WGPUColor clear_color{0, 0, 0, 1};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float size = DEFAULT_CLOCK_SIZE;
};

}  // namespace vantorell::renderer
