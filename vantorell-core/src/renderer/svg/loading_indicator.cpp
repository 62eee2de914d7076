/*
 * Animates the loading emblem by text substitution. loading_angle maps elapsed time to an eased
 * angle, and loading_svg_at writes that angle and its negation into the embedded SVG's
 * placeholders. LoadingIndicator::draw_frame rasterises the text, uploads it as a texture and
 * draws it as a quad with the Static pipeline onto the surface's current texture. Frames are
 * throttled by FRAME_INTERVAL from the last presented one, and the uploaded texture is reused
 * while the text is unchanged. Failed acquisitions and failed rasterisations record times that
 * next_deadline uses to pace retries.
 */
#include "renderer/svg/loading_indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "assets/loading_svg.h"
#include "log/log.h"
#include "monotonic_clock.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/labelled_pass.h"
#include "svg/rasterize.h"

namespace vantorell::renderer {
namespace {

constexpr std::string_view TARGET = "vantorell_core::renderer::svg::loading";
constexpr WGPUColor CLEAR_COLOR{0.008, 0.008, 0.01, 1.0};
constexpr std::string_view MIDDLE = "{MIDDLE}";
constexpr std::string_view OUTER = "{OUTER}";

std::string_view text_of(std::span<const std::uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The search resumes just after the inserted value, so text inside a replacement is never searched
// again; for example, after "{MIDDLE}" becomes "45.0", the search continues past "45.0".
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// cubic-bezier(0.55, 0, 0.45, 1), solved for x by bisection, all in 32-bit floats, each
// square taken before its products as the curve is written.
float ease(float x) {
    float lo = 0.0f;
    float hi = 1.0f;
    // Thirty halvings narrow [0, 1] to about 9e-10, finer than a float can resolve near 1.
    for (int i = 0; i < 30; ++i) {
        const float m = (lo + hi) * 0.5f;
        const float n = 1.0f - m;
        const float curve_x =
            3.0f * (n * n) * m * 0.55f + 3.0f * n * (m * m) * 0.45f + m * m * m;
        // With x control points 0.55 and 0.45, both inside [0, 1], x rises steadily in t, so
        // bisection converges on the single t where curve_x equals x.
        if (x > curve_x) {
            lo = m;
        } else {
            hi = m;
        }
    }
    const float e = (lo + hi) * 0.5f;
    const float n = 1.0f - e;
    // The y control points are 0 and 1, so y = 3(1-t)t² + t³; for example, t = 0.5 gives 0.375 +
    // 0.125 = 0.5.
    return 3.0f * (n * n) * e * 0.0f + 3.0f * n * (e * e) * 1.0f + e * e * e;
}

}  // namespace

const std::string_view LOADING_SVG = text_of(assets::loading_svg);

float loading_angle(std::chrono::nanoseconds elapsed) {
    constexpr std::chrono::nanoseconds DELAY = std::chrono::milliseconds(300);
    if (elapsed < DELAY) return 0.0f;
    const auto since = elapsed - DELAY;
    // Whole seconds and the nanosecond remainder are converted apart rather than casting the full
    // nanosecond count to float; for example, 5.3 s after the delay gives fmod 0.9 and x ≈ 0.409.
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    const float s = static_cast<float>(whole.count()) +
                    static_cast<float>((since - whole).count()) / 1000000000.0f;
    const float x = std::fmod(s, 2.2f) / 2.2f;
    // ease(0) is 0 and ease approaches 1 as x nears 1, so each 2.2 s cycle turns from 0 toward 360
    // degrees and then starts again at 0.
    return ease(x) * 360.0f;
}

std::string loading_angle_text(float degrees) {
    // printf rounds the exact binary value, ties to even, and keeps the sign of -0.0.
    char text[64];
    // Sixty-four bytes hold any float at one decimal: FLT_MAX has 39 integer digits, plus a sign,
    // a point and a fraction digit.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(degrees));
    return text;
}

std::string loading_svg_at(float degrees) {
    std::string svg(LOADING_SVG);
    replace_all(svg, MIDDLE, loading_angle_text(degrees));
    // At 0 degrees the outer ring gets "-0.0", because negating 0.0f yields minus zero.
    replace_all(svg, OUTER, loading_angle_text(-degrees));
    return svg;
}

LoadingIndicator::LoadingIndicator(std::uint32_t width, std::uint32_t height, gpu::Device device,
                                   gpu::Queue queue, std::shared_ptr<RenderSurface> surface,
                                   std::shared_ptr<const ClockPipelines> pipelines,
                                   std::shared_ptr<const MonotonicClock> clock,
                                   Rasterize rasterize)
    : width_(width),
      height_(height),
      device_(std::move(device)),
      queue_(std::move(queue)),
      surface_(std::move(surface)),
      pipelines_(std::move(pipelines)),
      clock_(clock ? std::move(clock) : make_steady_clock()),
      rasterize_(rasterize ? std::move(rasterize) : Rasterize(svg::rasterize_svg)),
      start_(clock_->now()) {}

std::optional<LoadingIndicator::Instant> LoadingIndicator::next_deadline() const {
    std::optional<Instant> latest = last_frame_;
    // The later instant wins; for example, a frame at 100 ms and a failure at 120 ms give a
    // deadline of 136 ms.
    if (last_failed_ && (!latest || *last_failed_ > *latest)) latest = last_failed_;
    if (!latest) return std::nullopt;
    return *latest + FRAME_INTERVAL;
}

void LoadingIndicator::draw_frame() {
    const Instant now = clock_->now();
    // Calls closer together than FRAME_INTERVAL do nothing; the throttle counts only from
    // presented frames, not from failures.
    if (last_frame_ && now - *last_frame_ < FRAME_INTERVAL) return;

    SurfaceTexture frame = surface_->current_texture();
    if (!frame.acquired()) {
        // The frame is skipped without a log line; last_failed_ moves next_deadline one interval
        // later.
        last_failed_ = now;
        return;
    }

    std::string svg = loading_svg_at(loading_angle(now - start_));
    // The rings stand still for the first 0.3 s, most of a start-up: a text drawn and
    // uploaded before is drawn from the same texture again.
    if (!drawn_ || svg != drawn_->svg) {
        auto pixmap = rasterize_(svg, width_, height_);
        if (!pixmap.ok()) {
            // Only an image the machine cannot hold gets here; try again at the next deadline.
            // Such a failure lasts: one line for the run, not one every 16 ms.
            if (!failing_) log::error(TARGET, "Loading indicator not drawn: {}", pixmap.error());
            failing_ = true;
            last_failed_ = now;
            return;
        }
        // The old binding is released before the new texture is created, so two textures are not
        // held at once.
        drawn_.reset();
        drawn_ = Drawn{
            .svg = std::move(svg),
            .width = pixmap->width(),
            .height = pixmap->height(),
            .binding = create_texture_bind_group(device_, queue_, *pixmap, "Loading Indicator"),
        };
    }
    const Drawn& drawn = *drawn_;

    // The quad fits the pixmap's own size into the indicator's size and is rewritten into the
    // shared vertex buffer on every drawn frame.
    const QuadVertices quad = quad_vertices(drawn.width, drawn.height, width_, height_);
    gpu::write_buffer(queue_, pipelines_->vertex_buffer, 0, gpu::bytes_of(quad));

    const gpu::TextureView view =
        gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
    const gpu::CommandEncoder encoder = gpu::create_command_encoder(device_, "Loading Encoder");
    {
        const gpu::RenderPassEncoder pass =
            gpu::begin_render_pass(encoder, "Loading Render Pass", view.get(), CLEAR_COLOR);
        wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, pipelines_->vertex_buffer.get(), 0,
                                             VERTEX_BUFFER_SIZE);
        wgpuRenderPassEncoderSetIndexBuffer(pass.get(), pipelines_->index_buffer.get(),
                                            WGPUIndexFormat_Uint16, 0, INDEX_BUFFER_SIZE);
        wgpuRenderPassEncoderSetPipeline(pass.get(),
                                         pipelines_->pipeline(PipelineKind::Static).get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, drawn.binding.bind_group.get(), 0,
                                          nullptr);
        draw_quad_indices(pass.get());
        gpu::end_render_pass(pass);
    }
    gpu::submit(queue_, encoder);
    surface_->present();

    log::debug(TARGET, "Loading indicator frame presented");
    failing_ = false;
    // The time is read again after presenting, so the throttle counts from the end of this frame's
    // work.
    last_frame_ = clock_->now();
}

}  // namespace vantorell::renderer
