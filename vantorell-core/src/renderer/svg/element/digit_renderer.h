#pragma once

// A part whose text shows a number: the whole drawing with that number, redrawn only when
// the number changes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "metadata/clock_element.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/texture_binding.h"

namespace vantorell::renderer {

class DigitRenderer final : public ElementRenderer {
public:
    // `element` must be a Text part. Makes no GPU object.
    explicit DigitRenderer(ClockElement element);

    // Fails only when the drawing does not rasterise (or, with hidden parts, does not parse).
    Result<void> prepare(const PrepareContext& context) override;
    // A value whose texture cannot be made keeps the old texture and counts as shown, so
    // it is not tried again every frame.
    void update(const gpu::Queue& queue, const ClockTime& time) override;
    void render(WGPURenderPassEncoder pass, const ClockTime& time) const override;
    bool needs_continuous_redraw() const override { return false; }
    PipelineKind pipeline_index() const override { return PipelineKind::Static; }

    const ClockElement& element() const { return element_; }
    const std::optional<TextureBinding>& texture() const { return texture_; }
    std::optional<std::uint32_t> shown_value() const { return shown_value_; }
    // The face text that digit textures draw (hidden parts cut out).
    const std::string& svg() const { return svg_; }
    // How many digit textures this renderer has made.
    std::uint64_t textures_made() const { return textures_made_; }

private:
    ClockElement element_;
    ValueExpression value_;
    std::string svg_;
    std::optional<std::uint32_t> shown_value_;
    std::optional<TextureBinding> texture_;
    std::array<std::uint32_t, 2> raster_size_{0, 0};  // the clock box of the last prepare
    gpu::Device device_;                              // kept for the textures update makes
    std::uint64_t textures_made_ = 0;
};

}  // namespace vantorell::renderer
