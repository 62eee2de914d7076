#pragma once

// A surface without a window: one texture of the configured size that every acquisition
// hands out, readable after it was presented. It counts what is asked of it, and can be
// told to fail its acquisitions, as a window surface does when the window is lost.

#include <cstdint>
#include <optional>

#include "renderer/render_surface.h"

namespace vantorell::renderer {

class OffscreenSurface final : public RenderSurface {
public:
    OffscreenSurface() = default;

    // Usable as render attachment, copy source and texture binding. A side of 0 is
    // configured as 1; an undefined format as rgba8unorm.
    void configure(const gpu::Device& device, const SurfaceConfig& config) override;
    SurfaceTexture current_texture() override;
    void present() override;

    // While set, every acquisition fails with this status and gives no texture.
    void fail_acquisitions(std::optional<WGPUSurfaceGetCurrentTextureStatus> status) {
        failure_ = status;
    }

    const gpu::Texture& texture() const { return texture_; }
    const SurfaceConfig& config() const { return config_; }
    std::uint32_t configure_count() const { return configure_count_; }
    std::uint32_t acquire_count() const { return acquire_count_; }
    std::uint32_t failed_acquire_count() const { return failed_acquire_count_; }
    std::uint32_t present_count() const { return present_count_; }

private:
    gpu::Device device_;
    gpu::Texture texture_;
    SurfaceConfig config_;
    std::optional<WGPUSurfaceGetCurrentTextureStatus> failure_;
    bool acquired_ = false;
    std::uint32_t configure_count_ = 0;
    std::uint32_t acquire_count_ = 0;
    std::uint32_t failed_acquire_count_ = 0;
    std::uint32_t present_count_ = 0;
};

}  // namespace vantorell::renderer
