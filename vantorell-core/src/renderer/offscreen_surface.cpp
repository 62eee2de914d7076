/*
 * Implements the windowless RenderSurface: configure makes one texture, current_texture hands it
 * out until the next configure, and present only counts a texture acquired since the last present.
 */
#include "renderer/offscreen_surface.h"

#include <algorithm>

#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

void OffscreenSurface::configure(const gpu::Device& device, const SurfaceConfig& config) {
    config_ = config;
    if (config_.format == WGPUTextureFormat_Undefined)
        config_.format = WGPUTextureFormat_RGBA8Unorm;
    WGPUTextureDescriptor descriptor{};
    descriptor.label = gpu::string_view("Offscreen Surface");
    descriptor.usage = config.usage | WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc |
                       WGPUTextureUsage_TextureBinding;
    // A 0 x 600 configuration makes a 1 x 600 texture, while config_ keeps the width of 0.
    descriptor.size = {std::max(config.width, 1u), std::max(config.height, 1u), 1};
    descriptor.format = config_.format;
    texture_ = gpu::Texture::adopt(wgpuDeviceCreateTexture(device.get(), &descriptor));
    // Kept so the device stays alive while the surface is configured for it.
    device_ = device;
    // The new texture has not been acquired yet, so a present before the next acquisition does
    // nothing.
    acquired_ = false;
    ++configure_count_;
}

SurfaceTexture OffscreenSurface::current_texture() {
    ++acquire_count_;
    if (failure_ || !texture_) {
        ++failed_acquire_count_;
        // With no texture and no failure set, the status is Error.
        return SurfaceTexture{{}, failure_.value_or(WGPUSurfaceGetCurrentTextureStatus_Error)};
    }
    acquired_ = true;
    return SurfaceTexture{texture_, WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal};
}

void OffscreenSurface::present() {
    // Like a window surface, only an acquired texture is presented.
    if (!acquired_) return;
    acquired_ = false;
    ++present_count_;
}

}  // namespace vantorell::renderer
