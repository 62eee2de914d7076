#pragma once

// The GPU side of the SVG renderer's set-up: instance, adapter, window surface, device
// and queue, the surface configured for the window, and the first pipeline set.

#include <memory>

#include "clock_window.h"
#include "renderer/create_error.h"
#include "renderer/svg/pipelines.h"
#include "renderer/webgpu/handle.h"
#include "renderer/window_surface.h"
#include "timing.h"

namespace vantorell::renderer {

struct GpuSetup {
    gpu::Instance instance;
    gpu::Adapter adapter;
    gpu::Device device;
    gpu::Queue queue;
    // The window's own surface, or, where that cannot be configured, frames copied into the
    // window; released before the device it holds.
    std::shared_ptr<RenderSurface> surface;
    SurfaceConfig config;
    std::shared_ptr<const ClockPipelines> pipelines;
    WindowSize size;  // the window's inner size when the surface was configured
};

// Blocks until the graphics interface has answered; logs "GPU adapter: {} ({}, {})" and
// the timer's steps for the set-up and "pipeline creation". A missing adapter or surface
// is NoGpu, a failed device request Fatal. A window surface that offers nothing it can be
// configured with is replaced by copied frames where the window takes them.
CreateResult<GpuSetup> set_up_gpu(const std::shared_ptr<ClockWindow>& window, PhaseTimer& timer);

}  // namespace vantorell::renderer
