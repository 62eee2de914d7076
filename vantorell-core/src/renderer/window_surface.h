#pragma once

// The window's graphics surface: made from its native X11 handles, configured for a
// device, acquired and presented once per frame. Shared by reference counting
// (std::shared_ptr) between the renderer and the loading indicator.

#include <memory>

#include "clock_window.h"
#include "renderer/render_surface.h"
#include "renderer/surface_choice.h"
#include "renderer/webgpu/handle.h"
#include "result.h"

namespace vantorell::renderer {

class WindowSurface final : public RenderSurface {
public:
    // The surface holds a reference to the window. Errors are the reason alone.
    static Result<std::shared_ptr<WindowSurface>> create(const gpu::Instance& instance,
                                                         std::shared_ptr<ClockWindow> window);

    // Reads what the surface offers for the adapter and chooses from it.
    Result<SurfaceChoice> choose(const gpu::Adapter& adapter) const;

    // Configures for the device, which the surface then keeps alive: a surface must be
    // released before its device. A side of 0 is configured as 1.
    void configure(const gpu::Device& device, const SurfaceConfig& config) override;

    SurfaceTexture current_texture() override;
    void present() override;

    WGPUSurface get() const { return surface_.get(); }
    const ClockWindow& window() const { return *window_; }

    ~WindowSurface() override;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

private:
    WindowSurface(std::shared_ptr<ClockWindow> window, gpu::Surface surface, void* display);

    // Destroyed in reverse order: surface, then device, then window.
    std::shared_ptr<ClockWindow> window_;
    gpu::Device device_;
    gpu::Surface surface_;
    void* display_;
};

}  // namespace vantorell::renderer
