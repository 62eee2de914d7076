#pragma once

// What a renderer draws into once per frame: configured for a device, its current texture
// acquired (with the status of the acquisition), then presented. The window's surface is
// one; an offscreen surface stands in for it where there is no window.

#include <cstdint>
#include <vector>

#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

struct SurfaceConfig {
    WGPUTextureUsage usage = WGPUTextureUsage_RenderAttachment;
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    WGPUPresentMode present_mode = WGPUPresentMode_Fifo;
    // Kept for the record: this Dawn build's configuration has no such field.
    std::uint32_t desired_maximum_frame_latency = 2;
    WGPUCompositeAlphaMode alpha_mode = WGPUCompositeAlphaMode_Auto;
    std::vector<WGPUTextureFormat> view_formats;
};

struct SurfaceTexture {
    gpu::Texture texture;  // empty when none could be acquired
    WGPUSurfaceGetCurrentTextureStatus status{};

    // Optimal and suboptimal textures can both be drawn and presented.
    bool acquired() const {
        return texture && (status == WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal ||
                           status == WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal);
    }
};

// Shared by reference counting (std::shared_ptr) between a renderer and its loading
// indicator; main thread only.
class RenderSurface {
public:
    virtual ~RenderSurface() = default;

    // The surface keeps the device alive while it is configured for it.
    virtual void configure(const gpu::Device& device, const SurfaceConfig& config) = 0;
    // Acquires the texture to draw the next frame into.
    virtual SurfaceTexture current_texture() = 0;
    // Shows the texture acquired last.
    virtual void present() = 0;
};

}  // namespace vantorell::renderer
