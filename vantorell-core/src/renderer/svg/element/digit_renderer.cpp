#include "renderer/svg/element/digit_renderer.h"

#include "log/log.h"
#include "renderer/svg/element/element_formula.h"
#include "renderer/svg/element/element_values.h"
#include "svg/text_surgery.h"

namespace vantorell::renderer {

namespace {

constexpr std::string_view kTarget = "vantorell_core::renderer::svg::element::digit";

}  // namespace

DigitRenderer::DigitRenderer(ClockElement element)
    : element_(std::move(element)), value_(element_formula(element_)) {}

Result<void> DigitRenderer::prepare(const PrepareContext& context) {
    // The digit draws the whole face, so what the look hides is cut from its own copy (never
    // from the shared tree, where other parts look their groups up).
    std::string svg;
    if (context.hidden_ids.empty()) {
        svg = std::string(context.svg);
    } else {
        auto cut = svg::remove_elements(context.svg, context.hidden_ids);
        if (!cut.ok()) return std::move(cut).take_error();
        svg = std::move(cut).value();
    }
    auto texture = digit_texture(element_.id, svg, context.clock_width, context.clock_height,
                                 context.device, context.queue, 0);
    if (!texture.ok()) return std::move(texture).take_error();

    svg_ = std::move(svg);
    raster_size_ = {context.clock_width, context.clock_height};
    device_ = context.device;
    texture_ = std::move(texture).value();
    shown_value_ = 0;
    ++textures_made_;
    return {};
}

void DigitRenderer::update(const gpu::Queue& queue, const ClockTime& time) {
    const std::uint32_t n = whole_value(value_, time);
    if (shown_value_ == n || !device_) return;
    // A failed value counts as shown: the old texture stays and is not retried every frame.
    shown_value_ = n;
    auto texture =
        digit_texture(element_.id, svg_, raster_size_[0], raster_size_[1], device_, queue, n);
    if (!texture.ok()) {
        log::warn(kTarget, "Failed to draw the value {} of element '{}': {}", n, element_.id,
                  texture.error());
        return;
    }
    texture_ = std::move(texture).value();
    ++textures_made_;
}

void DigitRenderer::render(WGPURenderPassEncoder pass, const ClockTime&) const {
    if (!texture_) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, texture_->bind_group.get(), 0, nullptr);
    draw_quad_indices(pass);
}

}  // namespace vantorell::renderer
