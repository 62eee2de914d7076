/*
 * Draws frames off-screen into a BGRA texture and shows them through a CPU pixel surface.
 * configure sizes the texture, the readback buffer and the pixel surface together. current_texture
 * hands out the texture and marks it acquired. present copies the texture into the readback
 * buffer, reads it back row by row into the pixel surface's buffer, and presents it. configure
 * must run first: until it has, current_texture reports an error status.
 */
#include "renderer/copied_surface.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "log/log.h"
#include "renderer/webgpu/readback.h"
#include "renderer/webgpu/strings.h"

namespace vantorell::renderer {

namespace {
constexpr std::string_view kTarget = "vantorell_core::renderer::copied_surface";
}

CopiedSurface::CopiedSurface(gpu::Instance instance, std::unique_ptr<PixelSurface> pixels)
    : instance_(std::move(instance)), pixels_(std::move(pixels)) {}

void CopiedSurface::configure(const gpu::Device& device, const SurfaceConfig& config) {
    // Sides of 0 become 1, so the texture and the readback buffer are never empty: 0×720 is
    // configured as 1×720.
    width_ = std::max(config.width, 1u);
    height_ = std::max(config.height, 1u);
    WGPUTextureDescriptor descriptor{};
    descriptor.label = gpu::string_view("Copied Surface");
    // The caller's usage is kept, and two usages are added: rendering into the texture and copying
    // out of it for the readback.
    descriptor.usage = config.usage | WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    descriptor.size = {width_, height_, 1};
    descriptor.format = FORMAT;
    texture_ = gpu::Texture::adopt(wgpuDeviceCreateTexture(device.get(), &descriptor));
    readback_ = gpu::create_readback_buffer(device, "Copied Surface Readback", width_, height_);
    // The device and queue are kept for the copy that present submits.
    device_ = device;
    queue_ = gpu::Queue::adopt(wgpuDeviceGetQueue(device.get()));
    // A texture acquired before reconfiguring is not presented.
    acquired_ = false;
    // A failed resize is only logged. present then copies just the part of the frame that the old
    // buffer can hold.
    if (auto resized = pixels_->resize(width_, height_); !resized.ok()) {
        log::warn(kTarget, "Could not resize the window's copy: {}", resized.error());
    }
}

SurfaceTexture CopiedSurface::current_texture() {
    if (!texture_) return SurfaceTexture{{}, WGPUSurfaceGetCurrentTextureStatus_Error};
    acquired_ = true;
    return SurfaceTexture{texture_, WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal};
}

void CopiedSurface::present() {
    // Like a window surface, only an acquired texture is presented.
    if (!acquired_) return;
    acquired_ = false;
    // The copy is submitted before the buffer is fetched, so it is queued even when the fetch
    // fails. read_rows waits for it through the instance.
    gpu::submit_readback(device_, queue_, texture_, readback_, width_, height_);
    const auto failed = [](const std::string& reason) {
        log::warn(kTarget, "Could not show the frame: {}", reason);
    };
    auto buffer = pixels_->buffer();
    if (!buffer.ok()) return failed(buffer.error());
    const PixelBuffer into = *buffer;
    if (!into.xrgb || into.pixels == nullptr) {
        return failed("the window's buffer does not hold 32-bit 0x00RRGGBB rows");
    }
    // Only the overlap of frame and buffer is copied: a 1920×1080 frame into a 1600×900 buffer
    // copies 900 rows of 1600×4 = 6400 bytes each.
    const std::uint32_t rows = std::min(height_, into.height);
    const std::size_t row_bytes = std::size_t{std::min(width_, into.width)} * 4;
    auto read = gpu::read_rows(instance_, readback_, width_, height_,
                               [&](std::uint32_t y, std::span<const std::uint8_t> row) {
                                   if (y < rows) {
                                       // Rows start `pitch` bytes apart in the buffer, not
                                       // width×4.
                                       std::memcpy(into.pixels + into.pitch * y, row.data(),
                                                   row_bytes);
                                   }
                               });
    if (!read.ok()) return failed(read.error());
    // A failed present is logged like the other failures; the next frame goes through the same
    // steps again.
    if (auto shown = pixels_->present(); !shown.ok()) failed(shown.error());
}

}  // namespace vantorell::renderer
