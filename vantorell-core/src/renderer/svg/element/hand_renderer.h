#pragma once

// A part that turns by an angle formula, such as a clock hand: its group's image turned
// about a pivot by the Dynamic pipeline.

#include <array>
#include <optional>

#include "metadata/clock_element.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/texture_binding.h"

namespace vantorell::renderer {

class HandRenderer final : public ElementRenderer {
public:
    // `element` must be a Rotate part (the factory dispatches on it). Makes no GPU object.
    explicit HandRenderer(ClockElement element);

    Result<void> prepare(const PrepareContext& context) override;
    void update(const gpu::Queue& queue, const ClockTime& time) override;
    void render(WGPURenderPassEncoder pass, const ClockTime& time) const override;
    bool needs_continuous_redraw() const override;
    PipelineKind pipeline_index() const override { return PipelineKind::Dynamic; }

    const ClockElement& element() const { return element_; }
    const std::optional<TextureBinding>& texture() const { return texture_; }
    std::array<float, 2> pivot() const { return pivot_; }
    float aspect() const { return aspect_; }

private:
    ClockElement element_;
    ValueExpression value_;
    std::optional<TextureBinding> texture_;
    gpu::BindGroup transform_bind_group_;     // "{id} Transform Bind Group"
    gpu::Buffer transform_buffer_;            // "{id} Transform Buffer": the 80-byte Transform
    std::array<float, 2> pivot_{0.5f, 0.5f};  // texture coordinates, v downwards
    std::optional<DrawingPoint> center_;      // drawing units
    float aspect_ = 1.0f;                     // texture width / height
};

}  // namespace vantorell::renderer
