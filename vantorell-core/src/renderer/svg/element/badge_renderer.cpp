#include "renderer/svg/element/badge_renderer.h"

#include <algorithm>
#include <cmath>

#include "svg/fit.h"

namespace vantorell::renderer {

BadgePlacement place_badge(std::uint32_t window_width, std::uint32_t window_height, std::uint32_t clock_height,
                           std::uint32_t image_width, std::uint32_t image_height) {
    const float W = static_cast<float>(window_width);
    const float H = static_cast<float>(window_height);
    const float h = std::max(std::round(std::min(W, H) * BADGE_HEIGHT_FRACTION), 1.0f);
    BadgePlacement placement;
    placement.height = svg::saturate_to_u32(h);
    const float height = static_cast<float>(placement.height);
    const std::uint32_t w = svg::saturate_to_u32(
        std::round(static_cast<float>(image_width) * height / static_cast<float>(image_height)));
    placement.width = std::max<std::uint32_t>(w, 1);
    placement.x = std::round((W - static_cast<float>(w)) * 0.5f);
    const std::uint32_t margin = window_height > clock_height ? window_height - clock_height : 0;
    placement.y = std::round(H - static_cast<float>(margin) * 0.5f * 0.5f - 0.5f * height);
    return placement;
}

BadgeRenderer::BadgeRenderer() = default;

BadgeRenderer::BadgeRenderer(std::span<const std::uint8_t> png) : png_(png) {}

Result<void> BadgeRenderer::prepare(const PrepareContext&) { return {}; }

void BadgeRenderer::render(WGPURenderPassEncoder pass, const ClockTime&) const {
    if (!texture_ || !vertex_buffer_) return;
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffer_.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetBindGroup(pass, 0, texture_->bind_group.get(), 0, nullptr);
    draw_quad_indices(pass);
}

}  // namespace vantorell::renderer
