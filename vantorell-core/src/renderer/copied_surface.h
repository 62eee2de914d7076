#pragma once

// For a window whose own graphics surface cannot be configured (its visual has no format the
// graphics interface draws in, or cannot be presented opaque, as on displays of depth 16 or
// 30): each frame is drawn into a texture, copied back and shown through the CPU pixel
// presenter. Presenting waits for the frame's copy, so this is only a fallback.

#include <cstdint>
#include <memory>

#include "renderer/pixel_surface.h"
#include "renderer/render_surface.h"
#include "renderer/webgpu/handle.h"

namespace vantorell::renderer {

class CopiedSurface final : public RenderSurface {
public:
    // Frames are drawn in this format, whose texels are native 32-bit words 0xAARRGGBB: what
    // the presenter takes, its top byte unread.
    static constexpr WGPUTextureFormat FORMAT = WGPUTextureFormat_BGRA8Unorm;

    // The instance waits for the copies.
    CopiedSurface(gpu::Instance instance, std::unique_ptr<PixelSurface> pixels);

    // Any format is drawn as FORMAT. A side of 0 is configured as 1.
    void configure(const gpu::Device& device, const SurfaceConfig& config) override;
    SurfaceTexture current_texture() override;
    // Copies the frame into the presenter's buffer, as much of it as the buffer holds when
    // the window's size has changed meanwhile, and presents it. A failure is logged; the next
    // frame tries again.
    void present() override;

private:
    gpu::Instance instance_;
    std::unique_ptr<PixelSurface> pixels_;
    gpu::Device device_;
    gpu::Queue queue_;
    gpu::Texture texture_;
    gpu::Buffer readback_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool acquired_ = false;
};

}  // namespace vantorell::renderer
