/*
 * Wraps an X11 window's WebGPU surface. create builds it from the window's handles under an X11
 * error trap, and choose reads the adapter's capabilities. configure binds the surface to a
 * device, and each frame then calls current_texture and present. Configuring records the device,
 * so that the destructor can unconfigure the surface.
 */
#include "renderer/window_surface.h"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "renderer/webgpu/strings.h"
#include "x11_error_trap.h"

namespace vantorell::renderer {

WindowSurface::WindowSurface(std::shared_ptr<ClockWindow> window, gpu::Surface surface, void* display)
    : window_(std::move(window)), surface_(std::move(surface)), display_(display) {}

WindowSurface::~WindowSurface() {
    // device_ is set only by configure, so it marks a surface that was configured.
    if (device_ && surface_) wgpuSurfaceUnconfigure(surface_.get());
}

Result<std::shared_ptr<WindowSurface>> WindowSurface::create(const gpu::Instance& instance,
                                                             std::shared_ptr<ClockWindow> window) {
    if (!window) return make_error("there is no window");
    auto display = window->display_handle();
    if (!display.ok()) return std::move(display).take_error();
    auto handle = window->window_handle();
    if (!handle.ok()) return std::move(handle).take_error();
    // A null display or a window id of 0 is refused before the interface sees it.
    if (display->x11_display == nullptr) return make_error("the window has no X11 display");
    if (handle->x11_window == 0) return make_error("the window has no X11 window");

    WGPUSurfaceSourceXlibWindow source{};
    source.display = display->x11_display;
    source.window = handle->x11_window;
    WGPUSurfaceDescriptor descriptor{};
    descriptor.nextInChain = &source.chain;

    // The trap stays open across the create call, so an X11 error raised during it becomes the
    // returned reason, ahead of the null-surface check.
    X11ErrorTrap trap(display->x11_display);
    gpu::Surface surface = gpu::Surface::adopt(wgpuInstanceCreateSurface(instance.get(), &descriptor));
    if (auto error = trap.first_error()) return make_error(*error);
    if (!surface) return make_error("the graphics interface refused the window");
    // The constructor is private, which std::make_shared cannot reach, so the raw new is wrapped
    // at once.
    return std::shared_ptr<WindowSurface>(new WindowSurface(std::move(window), std::move(surface),
                                                            display->x11_display));
}

Result<SurfaceChoice> WindowSurface::choose(const gpu::Adapter& adapter) const {
    X11ErrorTrap trap(display_);
    WGPUSurfaceCapabilities capabilities{};
    const WGPUStatus status = wgpuSurfaceGetCapabilities(surface_.get(), adapter.get(), &capabilities);
    const auto x11_error = trap.first_error();
    // The members are freed on failure too, before either error returns, and an X11 error is
    // preferred as the reason when there was one.
    if (status != WGPUStatus_Success) {
        wgpuSurfaceCapabilitiesFreeMembers(capabilities);
        if (x11_error) return make_error(*x11_error);
        return make_error("the surface's capabilities could not be read for this adapter");
    }
    auto choice = choose_surface(std::span(capabilities.formats, capabilities.formatCount),
                                 std::span(capabilities.presentModes, capabilities.presentModeCount),
                                 std::span(capabilities.alphaModes, capabilities.alphaModeCount));
    // Freed only after choose_surface, since the spans point into the capabilities' arrays.
    wgpuSurfaceCapabilitiesFreeMembers(capabilities);
    return choice;
}

void WindowSurface::configure(const gpu::Device& device, const SurfaceConfig& config) {
    WGPUSurfaceConfiguration configuration{};
    configuration.device = device.get();
    configuration.format = config.format;
    configuration.usage = config.usage;
    // A width or height of 0 is raised to 1 before configuring.
    configuration.width = std::max(config.width, 1u);
    configuration.height = std::max(config.height, 1u);
    configuration.viewFormatCount = config.view_formats.size();
    configuration.viewFormats = config.view_formats.empty() ? nullptr : config.view_formats.data();
    configuration.alphaMode = config.alpha_mode;
    configuration.presentMode = config.present_mode;
    wgpuSurfaceConfigure(surface_.get(), &configuration);
    // Stored after configuring, so the destructor unconfigures the surface and the device outlives
    // it.
    device_ = device;
}

SurfaceTexture WindowSurface::current_texture() {
    WGPUSurfaceTexture acquired{};
    wgpuSurfaceGetCurrentTexture(surface_.get(), &acquired);
    // The status is passed on unchecked; the caller decides from it whether the texture, which may
    // be empty, can be used.
    return SurfaceTexture{gpu::Texture::adopt(acquired.texture), acquired.status};
}

void WindowSurface::present() { wgpuSurfacePresent(surface_.get()); }

}  // namespace vantorell::renderer
