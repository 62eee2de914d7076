#pragma once

// A part that shows one of up to ten frames, the groups "{id}_0" to "{id}_9", each drawn
// where it lies in the drawing.

#include <cstdint>
#include <vector>

#include "metadata/clock_element.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/texture_binding.h"

namespace vantorell::renderer {

class SpriteRenderer final : public ElementRenderer {
public:
    // `element` must be a Sprite part without glyphs. Makes no GPU object.
    explicit SpriteRenderer(ClockElement element);

    // "Failed to create sprite texture for digit {}: {}"; a failed pass keeps the frames of
    // the last pass that succeeded.
    Result<void> prepare(const PrepareContext& context) override;
    void update(const gpu::Queue& queue, const ClockTime& time) override;
    void render(WGPURenderPassEncoder pass, const ClockTime& time) const override;
    bool needs_continuous_redraw() const override { return false; }
    PipelineKind pipeline_index() const override { return PipelineKind::Static; }

    const ClockElement& element() const { return element_; }
    const std::vector<TextureBinding>& frames() const { return frames_; }
    std::uint32_t frame_index() const { return frame_index_; }

private:
    ClockElement element_;
    ValueExpression value_;
    std::vector<TextureBinding> frames_;  // index = frame number
    std::uint32_t frame_index_ = 0;
};

}  // namespace vantorell::renderer
