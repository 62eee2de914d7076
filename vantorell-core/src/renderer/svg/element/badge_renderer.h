#pragma once

// The small badge under the clock: an embedded image of the program's name, centred in
// the strip below the clock box, drawn after every part.

#include <cstdint>
#include <optional>
#include <span>

#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/texture_binding.h"

namespace vantorell::renderer {

// The embedded badge: 804 x 112, 8-bit RGBA, the program's name in white on transparent.
extern const std::span<const std::uint8_t>& BADGE_PNG;

// The badge height as a share of the window's smaller side.
inline constexpr float BADGE_HEIGHT_FRACTION = 0.019f;

// Where the badge goes in window pixels (y downwards) for an image of pw x ph pixels.
struct BadgePlacement {
    float x = 0;
    float y = 0;
    std::uint32_t width = 1;   // at least 1
    std::uint32_t height = 1;  // at least 1
    friend bool operator==(const BadgePlacement&, const BadgePlacement&) = default;
};

BadgePlacement place_badge(std::uint32_t window_width, std::uint32_t window_height,
                           std::uint32_t clock_height, std::uint32_t image_width,
                           std::uint32_t image_height);

class BadgeRenderer final : public ElementRenderer {
public:
    // Empty: no texture and no quad until the first successful prepare. Draws BADGE_PNG
    // unless given other PNG bytes (which must outlive the renderer).
    BadgeRenderer();
    explicit BadgeRenderer(std::span<const std::uint8_t> png);

    // "Badge does not load: {}" or "Badge has no size"; the renderer is left as it was.
    Result<void> prepare(const PrepareContext& context) override;
    void update(const gpu::Queue&, const ClockTime&) override {}
    void render(WGPURenderPassEncoder pass, const ClockTime& time) const override;
    bool needs_continuous_redraw() const override { return false; }
    PipelineKind pipeline_index() const override { return PipelineKind::Static; }

    const std::optional<TextureBinding>& texture() const { return texture_; }
    const std::optional<QuadVertices>& quad() const { return quad_; }

private:
    std::span<const std::uint8_t> png_;
    gpu::Buffer vertex_buffer_;              // "Badge Vertices"
    std::optional<TextureBinding> texture_;  // "Badge Texture"
    std::optional<QuadVertices> quad_;
};

}  // namespace vantorell::renderer
