#pragma once

// The set-up proper of the SVG renderer: metadata, first look, GPU, the first loading frame
// and the start-up worker.

#include <memory>
#include <string>

#include "clock_time.h"
#include "clock_window.h"
#include "renderer/create_error.h"
#include "renderer/render_surface.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/renderer_services.h"
#include "renderer/svg/style_state.h"
#include "renderer/webgpu/handle.h"
#include "settings/settings_map.h"
#include "timing.h"

namespace vantorell::renderer {

// The face read and its style evaluated once, before anything of the GPU exists.
struct FirstLook {
    PhaseTimer timer;  // "Startup", its first step logged
    WGPUColor clear_color{0, 0, 0, 1};
    StyleState style;
    StyledClock styled;
};

// Logs the text's size, parses the metadata (with the face's trial drawing), logs its
// elements and evaluates the style at `now` (the local time). Errors are Fatal.
CreateResult<FirstLook> first_look(std::string svg, const SettingsMap& settings,
                                   const ClockTime& now);

// What the GPU set-up gives, with the surface seen through its seam (a window's surface, or
// an offscreen one in tests).
struct GpuObjects {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<RenderSurface> surface;
    SurfaceConfig config;  // as applied to the surface
    std::shared_ptr<const ClockPipelines> pipelines;
};

// Draws the loading indicator's first frame and starts the start-up worker.
PendingSvgRenderer start_pending_renderer(FirstLook look, GpuObjects gpu,
                                          RendererServices services);

// Runs to completion on the calling thread, blocking while the graphics interface answers.
CreateResult<PendingSvgRenderer> setup_svg_renderer(std::string svg,
                                                    std::shared_ptr<ClockWindow> window,
                                                    const SettingsMap& settings,
                                                    RendererServices services);

}  // namespace vantorell::renderer
