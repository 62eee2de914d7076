/*
 * Draws one of a series of frames. prepare rasterises each group "{id}_0", "{id}_1" and onward at
 * the clock size into its own texture, building them aside before swapping them in. update picks
 * the frame from the value formula, clamped to the last frame. render binds that frame's texture
 * and draws the quad.
 */
#include "renderer/svg/element/sprite_renderer.h"

#include <fmt/format.h>

#include <algorithm>

#include "log/log.h"
#include "renderer/svg/element/element_formula.h"
#include "renderer/svg/element/element_values.h"
#include "svg/rasterize.h"

namespace vantorell::renderer {

namespace {

constexpr std::string_view kTarget = "vantorell_core::renderer::svg::element::sprite";

}  // namespace

SpriteRenderer::SpriteRenderer(ClockElement element)
    : element_(std::move(element)), value_(element_formula(element_)) {}

Result<void> SpriteRenderer::prepare(const PrepareContext& context) {
    log::debug(kTarget, "Preparing sprite textures for element '{}'...", element_.id);
    // The number of frames comes from count_digit_ids over the drawing for this element's id.
    const std::uint32_t count = count_digit_ids(context.tree, element_.id);
    // Built aside and swapped in whole: a pass that fails keeps the frames of the last one.
    std::vector<TextureBinding> frames;
    frames.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        log::debug(kTarget, "  Rendering sprite texture for digit {}", i);
        auto image = svg::rasterize_element(context.tree, fmt::format("{}_{}", element_.id, i),
                                            context.clock_width, context.clock_height);
        if (!image.ok()) {
            // The error names the failing digit, and the frames already made are dropped.
            return make_error(
                fmt::format("Failed to create sprite texture for digit {}: {}", i, image.error()));
        }
        frames.push_back(
            create_texture_bind_group(context.device, context.queue, *image,
                                      fmt::format("{} Sprite {} Texture", element_.id, i)));
    }
    frames_ = std::move(frames);
    log::debug(kTarget, "  All sprite textures created successfully");
    return {};
}

void SpriteRenderer::update(const gpu::Queue&, const ClockTime& time) {
    const std::uint32_t last = frames_.empty() ? 0 : static_cast<std::uint32_t>(frames_.size() - 1);
    // Example: a value of 7 with 5 frames picks frame 4. With no frames, the index is 0, and
    // render draws nothing because 0 is not below a size of 0.
    frame_index_ = std::min(whole_value(value_, time), last);
}

void SpriteRenderer::render(WGPURenderPassEncoder pass, const ClockTime&) const {
    // Draws nothing until prepare has made at least one frame.
    if (frame_index_ >= frames_.size()) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, frames_[frame_index_].bind_group.get(), 0, nullptr);
    draw_quad_indices(pass);
}

}  // namespace vantorell::renderer
