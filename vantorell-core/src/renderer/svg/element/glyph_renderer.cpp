/*
 * Builds and draws a digit display from a shared set of glyph images. build_glyph_set rasterises
 * the groups "{prefix}_0" onward at the drawing's fit scale and uploads each as a texture. It also
 * finds the vertical centre the glyphs' ink shares and makes a fade bind group for every ordered
 * pair of glyphs. GlyphRenderer::prepare gets that set through the context's glyph cache, lays
 * each glyph out as a rounded pixel rectangle around the marker and gives it a vertex buffer, plus
 * fade buffers when the placement has a fade. update picks the glyph from the value formula, then
 * starts, keeps or ends a fade and writes its uniform and quad; render draws either that
 * cross-fade or the current glyph, and draws nothing until prepare and an update have both run.
 */
#include "renderer/svg/element/glyph_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "renderer/svg/element/element_formula.h"
#include "renderer/svg/element/element_values.h"
#include "renderer/svg/uniforms.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "svg/fit.h"
#include "svg/rasterize.h"

namespace vantorell::renderer {

namespace {

// Rounded half away from zero, then saturated into 32 bits (NaN gives 0).
std::int32_t round_to_i32(float value) {
    const float rounded = std::round(value);
    if (std::isnan(rounded)) return 0;
    // 2^31 is exact as a float while INT32_MAX is not, so the upper test is >= 2^31; -2^31 is
    // exact and fits, so only values below it saturate.
    if (rounded >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (rounded < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

// Whole seconds and the nanoseconds beyond them, each as a float, as the fade times are
// compared.
float seconds_of(std::uint64_t whole_seconds, std::uint64_t nanoseconds) {
    // Example: 1 whole second and 500000000 ns give 1.0 + 0.5 = 1.5.
    return static_cast<float>(whole_seconds) + static_cast<float>(nanoseconds) / 1000000000.0f;
}

}  // namespace

float fade_progress(std::chrono::nanoseconds elapsed, FadeDuration fade) {
    // A negative elapsed time, a clock reading before the start, counts as 0, so progress never
    // goes below 0.
    const auto elapsed_ns = static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count()));
    const float elapsed_s = seconds_of(elapsed_ns / 1000000000u, elapsed_ns % 1000000000u);
    const std::uint64_t ms = fade.count();
    // Example: 1500 ms splits into 1 s and 500000000 ns, giving 1.5 s.
    const float duration_s = seconds_of(ms / 1000u, (ms % 1000u) * 1000000u);
    // Example: 750 ms into a 1500 ms fade gives 0.5. A positive time over a 0 ms fade gives
    // +infinity, which the min below clamps to 1.
    const float progress = elapsed_s / duration_s;
    // 0 / 0 for a fade of 0 ms: the change is complete at once.
    if (std::isnan(progress)) return 1.0f;
    return std::min(progress, 1.0f);
}

bool fade_finished(std::chrono::nanoseconds elapsed, FadeDuration fade) {
    // Before the start, only a 0 ms fade counts as finished.
    if (elapsed.count() < 0) return fade.count() == 0;
    constexpr std::uint64_t kNanosPerMilli = 1000000;
    const auto elapsed_ns = static_cast<std::uint64_t>(elapsed.count());
    // A fade longer than any elapsed time can be is never over (it must not wrap around).
    if (fade.count() > std::numeric_limits<std::uint64_t>::max() / kNanosPerMilli) return false;
    // Example: a 250 ms fade is finished once elapsed reaches 250000000 ns.
    return elapsed_ns >= fade.count() * kNanosPerMilli;
}

QuadVertices glyph_rect_quad(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                             std::array<std::uint32_t, 2> window_size) {
    // The 64-bit edges become floats only here, and pixel_rect_quad gets them together with the
    // window size.
    return pixel_rect_quad(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                           static_cast<float>(y1), static_cast<float>(window_size[0]),
                           static_cast<float>(window_size[1]));
}

Result<std::vector<svg::GlyphRaster>> rasterize_glyphs(const svg::RenderTree& tree,
                                                       std::string_view prefix,
                                                       std::uint32_t count, float scale) {
    std::vector<svg::GlyphRaster> rasters;
    rasters.reserve(count);
    // The names run from index 0 up, so prefix "d" with count 3 asks for "d_0", "d_1" and "d_2".
    for (std::uint32_t i = 0; i < count; ++i) {
        auto raster = svg::rasterize_glyph(tree, fmt::format("{}_{}", prefix, i), scale);
        // The first failure returns its error, and any rasters made before it are dropped.
        if (!raster.ok()) return std::move(raster).take_error();
        rasters.push_back(std::move(raster).value());
    }
    return rasters;
}

std::vector<GlyphImage> create_glyph_images(const gpu::Device& device, const gpu::Queue& queue,
                                            std::string_view prefix,
                                            const std::vector<svg::GlyphRaster>& rasters) {
    std::vector<GlyphImage> glyphs;
    glyphs.reserve(rasters.size());
    for (std::size_t i = 0; i < rasters.size(); ++i) {
        const svg::GlyphRaster& raster = rasters[i];
        const std::string label =
            fmt::format("Glyph {} Texture", fmt::format("{} {}", prefix, i));
        glyphs.push_back(GlyphImage{raster.ink_min,
                                    raster.ink_max,
                                    raster.origin,
                                    {raster.pixmap.width(), raster.pixmap.height()},
                                    create_texture_bind_group(device, queue, raster.pixmap, label)});
    }
    return glyphs;
}

std::vector<gpu::BindGroup> create_fade_bind_groups(const gpu::Device& device,
                                                    const FadePipeline& fade,
                                                    std::string_view prefix,
                                                    const std::vector<GlyphImage>& glyphs) {
    const std::size_t count = glyphs.size();
    std::vector<gpu::BindGroup> bind_groups;
    // The groups are pushed with `to` in the inner loop, so each sits at from x count + to; with
    // 10 glyphs, 3 to 4 is index 34. Binding 0 holds the glyph being left and binding 1 the glyph
    // arrived at, matching the index that render computes.
    bind_groups.reserve(count * count);
    for (std::size_t from = 0; from < count; ++from) {
        for (std::size_t to = 0; to < count; ++to) {
            const std::array entries = {
                gpu::texture_view_binding(0, glyphs[from].texture.view),
                gpu::texture_view_binding(1, glyphs[to].texture.view),
                gpu::sampler_binding(2, fade.sampler),
            };
            bind_groups.push_back(gpu::create_bind_group(
                device, fmt::format("{} Fade {} to {}", prefix, from, to), fade.digits_layout,
                entries));
        }
    }
    return bind_groups;
}

Result<GlyphSet> build_glyph_set(const PrepareContext& context, std::string_view prefix) {
    GlyphSet set;
    // The scale fits the drawing's size into the clock's size.
    set.scale = svg::fit_drawing(context.tree.width(), context.tree.height(), context.clock_width,
                                 context.clock_height)
                    .scale;
    // The offset centres the content in the window; a window 800 wide with content 600 wide gives
    // x 100.
    set.offset = {
        (static_cast<float>(context.window_width) - static_cast<float>(context.content_width)) *
            0.5f,
        (static_cast<float>(context.window_height) - static_cast<float>(context.content_height)) *
            0.5f};

    const std::uint32_t count = count_digit_ids(context.tree, prefix);
    auto rasters = rasterize_glyphs(context.tree, prefix, count, set.scale);
    if (!rasters.ok()) return std::move(rasters).take_error();
    set.glyphs = create_glyph_images(context.device, context.queue, prefix, *rasters);

    // fmin and fmax skip NaN; starting from NaN lets the first number in.
    float top = std::numeric_limits<float>::quiet_NaN();
    float bottom = std::numeric_limits<float>::quiet_NaN();
    for (const GlyphImage& glyph : set.glyphs) {
        top = std::fmin(top, glyph.ink_min.y);
        bottom = std::fmax(bottom, glyph.ink_max.y);
    }
    // Example: two glyphs with ink from y 2 to 18 and from 4 to 20 give top 2, bottom 20 and
    // centre 11. With no glyphs, top and bottom stay NaN, so the centre is set to 0 instead.
    set.center_y = set.glyphs.empty() ? 0.0f : (top + bottom) * 0.5f;

    // The cache keys a set by prefix alone, so these groups are built whether or not the calling
    // renderer fades.
    set.fade_bind_groups =
        create_fade_bind_groups(context.device, context.pipelines->fade, prefix, set.glyphs);
    return set;
}

std::vector<GlyphRect> layout_glyph_rects(const GlyphSet& set, std::array<float, 2> position) {
    std::vector<GlyphRect> rects;
    rects.reserve(set.glyphs.size());
    for (const GlyphImage& glyph : set.glyphs) {
        // Moves the middle of the ink onto the marker. Example: ink x 10 to 30, origin x 5, marker
        // x 100, scale 2 and offset 50 give (-20 + 100 + 5) x 2 + 50 = 210.
        const float x =
            (((glyph.ink_min.x + glyph.ink_max.x) * -0.5f) + position[0] + glyph.origin.x) *
                set.scale +
            set.offset.x;
        // Every glyph moves the set's shared centre line onto the marker, so glyphs of different
        // heights stay aligned. Example: marker y 40, centre 11, origin y 2, scale 2 and offset 0
        // give 62.
        const float y = ((position[1] - set.center_y) + glyph.origin.y) * set.scale + set.offset.y;
        // The position is rounded and saturated, and the size is the pixmap's own pixel size,
        // since it is already rasterised at the set's scale.
        rects.push_back(GlyphRect{round_to_i32(x), round_to_i32(y), glyph.size[0], glyph.size[1]});
    }
    return rects;
}

std::vector<gpu::Buffer> create_glyph_vertex_buffers(const gpu::Device& device,
                                                     std::string_view element_id,
                                                     const std::vector<GlyphRect>& rects,
                                                     std::array<std::uint32_t, 2> window_size) {
    std::vector<gpu::Buffer> buffers;
    buffers.reserve(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const GlyphRect& rect = rects[i];
        // The far edges are summed in 64 bits, so x = INT32_MAX with width 10 does not wrap.
        const QuadVertices quad = glyph_rect_quad(rect.x, rect.y, std::int64_t{rect.x} + rect.width,
                                                  std::int64_t{rect.y} + rect.height, window_size);
        buffers.push_back(gpu::create_buffer_with_contents(
            device, fmt::format("{} Glyph {} Vertices", element_id, i), WGPUBufferUsage_Vertex,
            gpu::bytes_of(quad)));
    }
    return buffers;
}

GlyphRenderer::GlyphRenderer(ClockElement element, std::shared_ptr<const MonotonicClock> clock)
    : element_(std::move(element)), value_(element_formula(element_)), clock_(std::move(clock)) {
    // Without sprite glyphs, placement_ keeps its defaults, and with no marker position the marker
    // is (0, 0).
    if (const auto* sprite = element_.transform.sprite(); sprite != nullptr && sprite->glyphs) {
        placement_ = *sprite->glyphs;
    }
    const DrawingPoint position = placement_.position.value_or(DrawingPoint{});
    position_ = {position.x, position.y};
}

Result<void> GlyphRenderer::prepare(const PrepareContext& context) {
    // The lambda runs only when the prefix is not cached yet, so the first renderer of a prefix to
    // prepare builds the set from its context, and later renderers share that same set.
    auto set = context.glyph_cache.get_or_build(
        placement_.prefix, [&] { return build_glyph_set(context, placement_.prefix); });
    if (!set.ok()) return std::move(set).take_error();

    // The Result is dereferenced first and then the shared pointer inside it.
    std::vector<GlyphRect> rects = layout_glyph_rects(**set, position_);
    const std::array<std::uint32_t, 2> window_size{context.window_width, context.window_height};
    std::vector<gpu::Buffer> vertex_buffers =
        create_glyph_vertex_buffers(context.device, element_.id, rects, window_size);

    std::optional<GlyphFadeResources> fade_resources;
    if (placement_.fade) {
        const FadePipeline& fade = context.pipelines->fade;
        GlyphFadeResources resources;
        resources.pipeline = fade.pipeline;
        // CopyDst is needed because write_fade rewrites this quad on every update during a fade.
        resources.vertex_buffer = gpu::create_buffer(
            context.device, fmt::format("{} Fade Vertices", element_.id),
            WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst, sizeof(QuadVertices));
        resources.uniform_buffer = gpu::create_uniform_buffer(
            context.device, fmt::format("{} Fade Uniform", element_.id), sizeof(FadeUniform));
        const std::array entries = {gpu::buffer_binding(0, resources.uniform_buffer)};
        resources.bind_group = gpu::create_bind_group(
            context.device, fmt::format("{} Fade", element_.id), fade.uniform_layout, entries);
        fade_resources = std::move(resources);
    }

    // Members are assigned only after the set lookup has succeeded, so a failed prepare leaves the
    // previous state whole.
    rects_ = std::move(rects);
    vertex_buffers_ = std::move(vertex_buffers);
    fade_resources_ = std::move(fade_resources);
    glyph_set_ = std::move(set).value();
    window_size_ = window_size;
    // The glyph shown stays, so a resize starts no fade.
    fade_start_.reset();
    return {};
}

void GlyphRenderer::update(const gpu::Queue& queue, const ClockTime& time) {
    // last is 0 when there is no set or it is empty, so the clamp below always yields 0 then.
    const std::uint32_t last = glyph_set_ && !glyph_set_->glyphs.empty()
                                   ? static_cast<std::uint32_t>(glyph_set_->glyphs.size() - 1)
                                   : 0;
    // Example: a value of 12 with 10 glyphs shows glyph 9.
    const std::uint32_t to = std::min(whole_value(value_, time), last);
    const MonotonicClock::Instant now = clock_->now();

    // Without a fade there is never a fade start. When the glyph changes, a fade starts from the
    // old glyph, restarting even in mid-fade. Otherwise a running fade ends once its time has
    // passed. The first update, with no current_ yet, starts no fade.
    if (!placement_.fade) {
        fade_start_.reset();
    } else if (current_ && *current_ != to) {
        fade_start_ = FadeStart{now, *current_};
    } else if (fade_start_ && fade_finished(now - fade_start_->start, *placement_.fade)) {
        fade_start_.reset();
    }
    current_ = to;

    // The bounds checks keep write_fade's indexing into rects_ in range, including when rects_ is
    // empty because prepare has not succeeded.
    if (fade_start_ && placement_.fade && fade_resources_ &&
        fade_start_->fade_from < rects_.size() && to < rects_.size()) {
        write_fade(queue, now, to);
    }
}

void GlyphRenderer::write_fade(const gpu::Queue& queue, MonotonicClock::Instant now,
                               std::uint32_t to) {
    // Needs fade_start_ set and both indices within rects_, as update checks.
    const GlyphRect& from = rects_[fade_start_->fade_from];
    const GlyphRect& target = rects_[to];
    const float progress = fade_progress(now - fade_start_->start, *placement_.fade);
    last_progress_ = progress;

    FadeUniform uniform;
    uniform.from_rect = {static_cast<float>(from.x), static_cast<float>(from.y),
                         static_cast<float>(from.width), static_cast<float>(from.height)};
    uniform.to_rect = {static_cast<float>(target.x), static_cast<float>(target.y),
                       static_cast<float>(target.width), static_cast<float>(target.height)};
    uniform.progress = progress;
    gpu::write_buffer(queue, fade_resources_->uniform_buffer, 0, gpu::bytes_of(uniform));

    // Far edges in 64 bits: a far-off marker must not wrap around.
    const std::int64_t x0 = std::min(from.x, target.x);
    const std::int64_t y0 = std::min(from.y, target.y);
    const std::int64_t x1 =
        std::max(std::int64_t{from.x} + from.width, std::int64_t{target.x} + target.width);
    const std::int64_t y1 =
        std::max(std::int64_t{from.y} + from.height, std::int64_t{target.y} + target.height);
    const QuadVertices quad = glyph_rect_quad(x0, y0, x1, y1, window_size_);
    gpu::write_buffer(queue, fade_resources_->vertex_buffer, 0, gpu::bytes_of(quad));
}

void GlyphRenderer::render(WGPURenderPassEncoder pass, const ClockTime&) const {
    if (!glyph_set_ || !current_) return;
    const std::uint64_t count = glyph_set_->glyphs.size();
    if (fade_start_ && fade_resources_) {
        // The same from x count + to index that create_fade_bind_groups used, computed in 64 bits
        // so it cannot overflow.
        const std::uint64_t pair = std::uint64_t{fade_start_->fade_from} * count + *current_;
        // A pair outside the set's groups draws nothing at all, not even the current glyph.
        if (pair >= glyph_set_->fade_bind_groups.size()) return;
        wgpuRenderPassEncoderSetPipeline(pass, fade_resources_->pipeline.get());
        wgpuRenderPassEncoderSetVertexBuffer(pass, 0, fade_resources_->vertex_buffer.get(), 0,
                                             WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetBindGroup(pass, 0, glyph_set_->fade_bind_groups[pair].get(), 0,
                                          nullptr);
        const std::uint32_t offset = 0;
        wgpuRenderPassEncoderSetBindGroup(pass, 1, fade_resources_->bind_group.get(), 1, &offset);
        draw_quad_indices(pass);
        return;
    }
    // Without a fade, the current glyph is drawn with its own quad and texture, provided both
    // exist.
    if (*current_ >= count || *current_ >= vertex_buffers_.size()) return;
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffers_[*current_].get(), 0,
                                         WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetBindGroup(
        pass, 0, glyph_set_->glyphs[*current_].texture.bind_group.get(), 0, nullptr);
    draw_quad_indices(pass);
}

}  // namespace vantorell::renderer
