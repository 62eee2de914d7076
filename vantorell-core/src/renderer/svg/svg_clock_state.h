#pragma once

// What the SVG clock renderer holds: the GPU objects it shares, the look on screen, the
// cross-fade and the worker jobs that feed it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/render_surface.h"
#include "renderer/svg/clock_box.h"
#include "renderer/svg/crossfade.h"
#include "renderer/svg/crossfade_pipeline.h"
#include "renderer/svg/hand_scissors.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/renderer_services.h"
#include "renderer/svg/restyle.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/style_state.h"
#include "renderer/svg/svg_clock_renderer.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

struct SvgClockRenderer::State {
    using Instant = std::chrono::steady_clock::time_point;

    // Released last: Dawn waits and callbacks of everything below go through it.
    gpu::Instance instance;
    RendererServices services;
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<RenderSurface> surface;
    SurfaceConfig config;  // width and height: the window in physical pixels
    std::shared_ptr<const ClockPipelines> pipelines;  // a fresh set on every resize
    WGPUColor clear_color{0, 0, 0, 1};

    StyleState style;
    // The look on screen.
    std::string svg;
    std::string background_svg;
    std::vector<std::string> hidden_ids;
    ElementRenderers renderers;  // metadata order, the badge last
    HandScissors scissors;       // by renderer index
    HandBoxes hand_boxes;        // what the scissors are mapped from, in drawing units
    TextureBinding background;   // "Background"
    PixelSize content_size;
    float size = DEFAULT_CLOCK_SIZE;

    std::optional<Crossfade> crossfade;
    std::optional<CrossfadePipeline> crossfade_pipeline;  // made at the first cross-fade

    std::optional<PreparationReceiver> background_job;
    std::optional<RestyleReceiver> restyle_job;
    // One start per job kind, so that each log line measures its own job.
    Instant background_job_started;
    Instant restyle_job_started;
    bool full_size_needed = true;
    Instant last_frame;
    // The full-size background was uploaded: the memory start-up needed on the way is
    // returned on the next frame.
    bool memory_to_return = false;
};

}  // namespace vantorell::renderer
