/*
 * Builds what the GPU renderer needs for a window, in a fixed order: instance, a probe for any
 * adapter, the window's surface, an adapter that can present to it, device and queue, then the
 * surface configuration and the pipelines. Every failure before the device is NoGpu, as is a
 * surface that can neither be used nor replaced; a device that cannot be created is Fatal. When
 * the window's surface offers no usable choice, a CopiedSurface drawing through an SDL pixel
 * surface takes its place. The timer marks two steps: set-up through configuration, then pipeline
 * creation.
 */
#include "renderer/gpu_setup.h"

#include <fmt/format.h>

#include "log/log.h"
#include "renderer/copied_surface.h"
#include "renderer/gpu_device.h"
#include "renderer/sdl_pixel_surface.h"
#include "renderer/webgpu/names.h"
#include "renderer/webgpu/requests.h"

namespace vantorell::renderer {

namespace {
constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";
}

CreateResult<GpuSetup> set_up_gpu(const std::shared_ptr<ClockWindow>& window, PhaseTimer& timer) {
    GpuSetup setup;

    auto instance = gpu::create_instance();
    if (!instance.ok())
        return CreateError::no_gpu(fmt::format("Failed to find adapter: {}", instance.error()));
    setup.instance = std::move(*instance);

    // The probe comes before the surface, so a machine without any adapter is reported before the
    // window is touched.
    if (auto probed = probe_adapter(setup.instance); !probed.ok())
        return CreateError::no_gpu(probed.error());

    auto surface = WindowSurface::create(setup.instance, window);
    if (!surface.ok())
        return CreateError::no_gpu(fmt::format("Failed to create surface: {}", surface.error()));
    std::shared_ptr<WindowSurface> window_surface = std::move(*surface);

    // This second request names the window's surface as compatibleSurface, so the adapter is one
    // that can present to it.
    auto adapter = request_adapter(setup.instance, window_surface->get());
    if (!adapter.ok())
        return CreateError::no_gpu(fmt::format("Failed to find adapter: {}", adapter.error()));
    setup.adapter = std::move(*adapter);

    const AdapterSummary summary = describe_adapter(setup.adapter);
    log::info(kTarget, "GPU adapter: {} ({}, {})", summary.name,
              gpu::backend_name(summary.backend), gpu::adapter_type_name(summary.type));

    auto device = create_device(setup.instance, setup.adapter);
    if (!device.ok())
        return CreateError::fatal(fmt::format("Failed to create device: {}", device.error()));
    setup.device = std::move(*device);
    setup.queue = gpu::Queue::adopt(wgpuDeviceGetQueue(setup.device.get()));

    // The size read here both configures the surface and stays in setup.
    setup.size = window->inner_size();
    // A failed choice does not end set-up; it switches to the copying fallback below.
    auto choice = window_surface->choose(setup.adapter);
    if (choice.ok()) {
        setup.surface = std::move(window_surface);
    } else {
        auto pixels = SdlPixelSurface::create(window);
        if (!pixels.ok())
            return CreateError::no_gpu(fmt::format("Failed to create surface: {}", choice.error()));
        log::info(kTarget, "Frames are copied into the window, its own surface cannot be used: {}",
                  choice.error());
        // The window's own surface is released before the copied surface takes over the window.
        window_surface.reset();
        setup.surface = std::make_shared<CopiedSurface>(setup.instance, std::move(*pixels));
        // The fallback's choice is fixed: CopiedSurface's format, Fifo presentation and opaque
        // alpha.
        choice = SurfaceChoice{CopiedSurface::FORMAT, WGPUPresentMode_Fifo,
                               WGPUCompositeAlphaMode_Opaque};
    }

    setup.config.usage = WGPUTextureUsage_RenderAttachment;
    setup.config.format = choice->format;
    setup.config.width = setup.size.width;
    setup.config.height = setup.size.height;
    setup.config.present_mode = choice->present_mode;
    // Up to two frames may be queued ahead of presentation.
    setup.config.desired_maximum_frame_latency = 2;
    setup.config.alpha_mode = choice->alpha_mode;
    setup.surface->configure(setup.device, setup.config);
    timer.step("WebGPU initialisation");

    log::debug(kTarget, "Creating render pipeline...");
    setup.pipelines = std::make_shared<const ClockPipelines>(
        create_pipelines(setup.device, setup.config.format));
    log::debug(kTarget, "Pipeline created");
    timer.step("pipeline creation");
    return setup;
}

}  // namespace vantorell::renderer
