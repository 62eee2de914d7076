#pragma once

// A part that shows one glyph of a shared glyph set at its marker, drawn over its own
// rectangle of window pixels, with an optional cross-fade when the glyph changes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "metadata/clock_element.h"
#include "monotonic_clock.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/element/glyph_set.h"
#include "renderer/svg/quad.h"

namespace vantorell::renderer {

// A glyph's place in window pixels, y growing downwards.
struct GlyphRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const GlyphRect&, const GlyphRect&) = default;
};

// The GPU objects of one renderer's glyph cross-fade.
struct GlyphFadeResources {
    gpu::RenderPipeline pipeline;  // the shared "Fade Pipeline"
    gpu::Buffer vertex_buffer;     // "{id} Fade Vertices": the quad over both glyphs
    gpu::Buffer uniform_buffer;    // "{id} Fade Uniform": the Fade block
    gpu::BindGroup bind_group;     // "{id} Fade" on the "Fade Uniform Layout"
};

class GlyphRenderer final : public ElementRenderer {
public:
    struct FadeStart {
        MonotonicClock::Instant start;
        std::uint32_t fade_from = 0;  // the glyph being left
    };

    // `element` must be a Sprite part with glyphs whose marker position is resolved. Fades
    // read `clock` (the steady clock unless a test gives its own). Makes no GPU object.
    explicit GlyphRenderer(ClockElement element,
                           std::shared_ptr<const MonotonicClock> clock = make_steady_clock());

    Result<void> prepare(const PrepareContext& context) override;
    void update(const gpu::Queue& queue, const ClockTime& time) override;
    void render(WGPURenderPassEncoder pass, const ClockTime& time) const override;
    bool needs_continuous_redraw() const override { return fade_start_.has_value(); }
    PipelineKind pipeline_index() const override { return PipelineKind::Static; }

    const ClockElement& element() const { return element_; }
    const GlyphPlacement& placement() const { return placement_; }
    const std::vector<GlyphRect>& rects() const { return rects_; }
    std::optional<std::uint32_t> current() const { return current_; }
    const std::optional<FadeStart>& fade_start() const { return fade_start_; }
    const std::shared_ptr<const GlyphSet>& glyph_set() const { return glyph_set_; }
    bool has_fade_resources() const { return fade_resources_.has_value(); }
    // The Fade uniform's progress of the last update that wrote one.
    std::optional<float> last_progress() const { return last_progress_; }

private:
    void write_fade(const gpu::Queue& queue, MonotonicClock::Instant now, std::uint32_t to);

    ClockElement element_;
    ValueExpression value_;
    GlyphPlacement placement_;
    std::vector<GlyphRect> rects_;
    std::vector<gpu::Buffer> vertex_buffers_;  // "{id} Glyph {i} Vertices"
    std::optional<std::uint32_t> current_;
    std::optional<FadeStart> fade_start_;
    std::array<float, 2> position_{0.0f, 0.0f};  // the marker, drawing units
    std::shared_ptr<const GlyphSet> glyph_set_;
    std::optional<GlyphFadeResources> fade_resources_;
    std::array<std::uint32_t, 2> window_size_{0, 0};
    std::shared_ptr<const MonotonicClock> clock_;
    std::optional<float> last_progress_;
};

// The set of a prefix for the context's sizes: every glyph rasterised and uploaded, with
// all count x count fade bind groups. Fails with the rasteriser's first error.
Result<GlyphSet> build_glyph_set(const PrepareContext& context, std::string_view prefix);

// The groups "{prefix}_0" to "{prefix}_{count - 1}" cropped at `scale`; the first error ends it.
Result<std::vector<svg::GlyphRaster>> rasterize_glyphs(const svg::RenderTree& tree,
                                                       std::string_view prefix,
                                                       std::uint32_t count, float scale);

// One image per raster, its texture labelled "Glyph {prefix} {i} Texture".
std::vector<GlyphImage> create_glyph_images(const gpu::Device& device, const gpu::Queue& queue,
                                            std::string_view prefix,
                                            const std::vector<svg::GlyphRaster>& rasters);

// count x count bind groups "{prefix} Fade {from} to {to}", index from x count + to, each
// with the two glyph textures and the fade sampler.
std::vector<gpu::BindGroup> create_fade_bind_groups(const gpu::Device& device,
                                                    const FadePipeline& fade,
                                                    std::string_view prefix,
                                                    const std::vector<GlyphImage>& glyphs);

// One buffer "{element_id} Glyph {i} Vertices" per rectangle, holding its quad in a window of
// window_size pixels.
std::vector<gpu::Buffer> create_glyph_vertex_buffers(const gpu::Device& device,
                                                     std::string_view element_id,
                                                     const std::vector<GlyphRect>& rects,
                                                     std::array<std::uint32_t, 2> window_size);

// Each glyph's rectangle for a marker at `position` (drawing units): the middle of its ink
// on the marker's x, the set's centre line on the marker's y. Saturates far-off markers.
std::vector<GlyphRect> layout_glyph_rects(const GlyphSet& set, std::array<float, 2> position);

// How far a fade of `fade` has come after `elapsed`: 0 to 1, and 1 for a fade of 0.
float fade_progress(std::chrono::nanoseconds elapsed, FadeDuration fade);

// Whether `elapsed` has reached `fade`, without overflow for any fade length.
bool fade_finished(std::chrono::nanoseconds elapsed, FadeDuration fade);

// The quad of a pixel rectangle whose far edges are taken in 64-bit arithmetic.
QuadVertices glyph_rect_quad(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                             std::array<std::uint32_t, 2> window_size);

}  // namespace vantorell::renderer
