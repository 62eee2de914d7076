/*
 * Drives the SVG clock each frame on the main thread, with all its state in State. render first
 * finishes off background work in a fixed order: it returns memory freed by an upload, ends a
 * finished cross-fade, takes a restyle result, evaluates the style when idle, starts a full-size
 * background and takes its result. Then it acquires the surface texture, updates the renderers and
 * draws the current look. During a cross-fade it also draws the old look into an offscreen frame
 * and blends it over at a fading opacity. resize rebuilds the size-dependent parts directly, and
 * next_redraw tells the caller when render is next needed.
 */
#include "renderer/svg/svg_clock_renderer.h"

#include <utility>

#include "log/log.h"
#include "renderer/unused_memory.h"
#include "renderer/svg/background_render.h"
#include "renderer/svg/crossfade_timing.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/face_text.h"
#include "renderer/svg/frame_interval.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/setup_svg_renderer.h"
#include "renderer/svg/svg_clock_draw.h"
#include "renderer/svg/svg_clock_state.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/labelled_pass.h"
#include "svg/rasterize.h"
#include "svg/render_tree.h"
#include "timing.h"

namespace vantorell::renderer {

namespace {

constexpr std::string_view kTarget = "vantorell_core::renderer::svg::renderer";

using State = SvgClockRenderer::State;

// The quad places content_size pixels within the config-sized window, so it must be rewritten
// whenever either of them changes.
void write_quad(const State& s, const ClockPipelines& pipelines) {
    gpu::write_buffer(s.queue, pipelines.vertex_buffer, 0,
                      gpu::bytes_of(quad_vertices(s.content_size.width, s.content_size.height,
                                                  s.config.width, s.config.height)));
}

// Hands' scissors of the look on screen, from the boxes its worker measured.
HandScissors scissors_of_look(const State& s) {
    return hand_scissors(s.hand_boxes, s.renderers, s.content_size, s.config.width,
                         s.config.height);
}

void start_crossfade(State& s, ElementRenderers old_renderers, TextureBinding old_background,
                     HandScissors old_scissors, FadeDuration fade) {
    // The pipeline is created on the first cross-fade and then kept in State. old_frame stays
    // empty until old_frame_for creates it at the surface size.
    if (!s.crossfade_pipeline)
        s.crossfade_pipeline = create_crossfade_pipeline(s.device, s.config.format);
    s.crossfade.emplace(Crossfade{
        .old_renderers = std::move(old_renderers),
        .old_background = std::move(old_background),
        .old_scissors = std::move(old_scissors),
        .old_frame = std::nullopt,
        .start = s.services.clock->now(),
        .duration = fade,
        .opacity_buffer = create_crossfade_opacity_buffer(s.device),
    });
}

void take_restyle(State& s) {
    // A non-blocking poll; an empty result means the worker is still running.
    Received<RestyleResult> received = s.restyle_job->try_receive();
    if (received.empty()) return;
    // The job is cleared both when a message arrives and when the channel has closed without one.
    s.restyle_job.reset();
    if (received.closed()) return;
    RestyleResult& result = *received.message;
    if (!result.ok()) {
        log::warn(kTarget, "The clock keeps its look: {}", result.error());
        return;
    }
    Restyled& restyled = *result;
    // The new background is uploaded and swapped in. The old one is kept for a cross-fade, or is
    // destroyed when this function returns.
    TextureBinding old_background = std::exchange(
        s.background,
        create_texture_bind_group(s.device, s.queue, restyled.background, "Background"));
    ElementRenderers old_renderers = std::exchange(s.renderers, std::move(restyled.renderers));
    HandScissors old_scissors = std::move(s.scissors);
    // A look fades only if it has a fade and its content size is unchanged. Otherwise the old look
    // is replaced at once. Example: a size formula that moved the content from 600x600 to 540x540
    // switches with no fade.
    const bool fades = restyled.fade && restyled.content_size == s.content_size;
    if (fades) {
        start_crossfade(s, std::move(old_renderers), std::move(old_background),
                        std::move(old_scissors), *restyled.fade);
        log::debug(kTarget, "The old style fades out in {}", debug_string(*restyled.fade));
    }
    s.svg = std::move(restyled.svg);
    s.background_svg = std::move(restyled.background_svg);
    s.hidden_ids = std::move(restyled.hidden_ids);
    s.content_size = restyled.content_size;
    s.size = restyled.size;
    // Any full-size job for the previous background is dropped, and none is requested for this
    // look.
    s.background_job.reset();
    s.full_size_needed = false;
    // The quad is rewritten because content_size may have changed.
    write_quad(s, *s.pipelines);
    s.hand_boxes = std::move(restyled.hand_boxes);
    // This must come after the renderers and hand_boxes are replaced, because the scissors are
    // computed from both.
    s.scissors = scissors_of_look(s);
    log::info(kTarget, "New style drawn in {}",
              duration_text(s.services.clock->now() - s.restyle_job_started));
    // Freeing the message before return_free_heap_pages lets the pages it held be returned now.
    received.message.reset();  // the restyled background and the worker's leftovers
    return_free_heap_pages();
    // Without a cross-fade the previous look goes here, in this frame.
}

void evaluate_style(State& s, const ClockTime& time) {
    StyleEvaluation evaluated = s.style.evaluate(time);
    if (!evaluated.ok()) {
        log::warn(kTarget, "The clock keeps its look: {}", evaluated.error());
        return;
    }
    // No value means the formulas gave the same look as before.
    if (!evaluated->has_value()) return;
    log::info(kTarget, "The style of the clock changed, drawing it again");
    s.restyle_job = start_restyle(*s.services.spawner, std::move(**evaluated), s.device, s.queue,
                                  s.pipelines, s.config.width, s.config.height);
    s.restyle_job_started = s.services.clock->now();
}

// The flag is cleared first so the job is started once. The box is full size for the current size
// fraction.
void start_full_size_background(State& s) {
    s.full_size_needed = false;
    const PixelSize box = clock_box(s.config.width, s.config.height, s.size);
    log::debug(kTarget, "Rendering full size background {}x{}...", box.width, box.height);
    s.background_job = start_background_render(*s.services.spawner, s.background_svg, box);
    s.background_job_started = s.services.clock->now();
}

void take_background(State& s) {
    Received<PreparationMessage> received = s.background_job->try_receive();
    if (received.empty()) return;
    if (received.closed()) {
        s.background_job.reset();
        return;
    }
    auto* background = std::get_if<PreparationMessage::Background>(&received.message->value);
    if (background == nullptr) return;  // not this job's message: the job stays
    s.background = create_texture_bind_group(s.device, s.queue, background->pixmap, "Background");
    s.background_job.reset();
    log::info(kTarget, "Full size background ready {} after the preview",
              duration_text(s.services.clock->now() - s.background_job_started));
    received.message.reset();  // the pixmap, uploaded: its pages can go back
    // render returns the memory on the next frame, once the upload has had time to finish.
    s.memory_to_return = true;
}

// The cross-fade's old frame at the surface texture's size.
const CrossfadeFrame& old_frame_for(State& s, std::uint32_t width, std::uint32_t height) {
    Crossfade& fade = *s.crossfade;
    // The frame is rebuilt when it is missing or when the surface texture's size has changed.
    if (!fade.old_frame || fade.old_frame->width != width || fade.old_frame->height != height) {
        fade.old_frame = create_crossfade_frame(
            s.device, *s.crossfade_pipeline, fade.opacity_buffer, s.config.format, width, height);
    }
    return *fade.old_frame;
}

}  // namespace

CreateResult<PendingSvgRenderer> SvgClockRenderer::create(const ClockSource& source,
                                                          std::shared_ptr<ClockWindow> window,
                                                          const SettingsMap& settings) {
    return create(source, std::move(window), settings, RendererServices::program());
}

CreateResult<PendingSvgRenderer> SvgClockRenderer::create(const ClockSource& source,
                                                          std::shared_ptr<ClockWindow> window,
                                                          const SettingsMap& settings,
                                                          RendererServices services) {
    // An unsupported format is refused before the face text is loaded.
    if (auto refused = unsupported_format(source.format())) return std::move(*refused);
    auto text = load_face_text(source);
    if (!text.ok()) return std::move(text).take_error();
    return setup_svg_renderer(std::move(*text), std::move(window), settings, std::move(services));
}

SvgClockRenderer::SvgClockRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
SvgClockRenderer::~SvgClockRenderer() = default;

void SvgClockRenderer::render(const ClockTime& time) {
    State& s = *state_;
    const MonotonicClock& clock = *s.services.clock;
    if (s.memory_to_return) {
        // A frame after the full-size background's upload: the GPU has long done the copy.
        s.memory_to_return = false;
        return_unused_memory(s.device);
    }
    // A finished fade is dropped before a restyle is taken, so that a new look can start its own
    // fade.
    if (s.crossfade &&
        crossfade_finished(clock.now() - s.crossfade->start, s.crossfade->duration)) {
        s.crossfade.reset();
    }
    if (s.restyle_job) take_restyle(s);
    // A new style is evaluated only when no restyle is running and no cross-fade is under way, so
    // a change waits for the current fade to end.
    if (!s.restyle_job && !s.crossfade) evaluate_style(s, time);
    if (s.full_size_needed) start_full_size_background(s);
    if (s.background_job) take_background(s);
    s.last_frame = clock.now();

    // Suboptimal textures are drawn: treating them as lost would freeze the clock for as
    // long as the surface stays suboptimal.
    SurfaceTexture frame = s.surface->current_texture();
    // Without a texture the surface is reconfigured and this frame is skipped; the next call tries
    // again.
    if (!frame.acquired()) {
        s.surface->configure(s.device, s.config);
        return;
    }

    // Old renderers are updated too, because the old look keeps moving while it fades out.
    for (const auto& renderer : s.renderers) renderer->update(s.queue, time);
    if (s.crossfade) {
        for (const auto& renderer : s.crossfade->old_renderers) renderer->update(s.queue, time);
    }

    const std::uint32_t width = wgpuTextureGetWidth(frame.texture.get());
    const std::uint32_t height = wgpuTextureGetHeight(frame.texture.get());
    const gpu::TextureView view =
        gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
    const gpu::CommandEncoder encoder =
        gpu::create_command_encoder(s.device, "SvgClock Render Encoder");
    draw_clock(encoder, view.get(), width, height, *s.pipelines, s.clear_color, s.background,
               s.renderers, s.scissors, time);
    // The old look goes into an offscreen frame, then is blended over the new look with an opacity
    // computed from the time elapsed against the fade's duration.
    if (s.crossfade && s.crossfade_pipeline) {
        const Crossfade& fade = *s.crossfade;
        const CrossfadeFrame& old_frame = old_frame_for(s, width, height);
        draw_clock(encoder, old_frame.view.get(), width, height, *s.pipelines, s.clear_color,
                   fade.old_background, fade.old_renderers, fade.old_scissors, time);
        const float opacity = crossfade_opacity(clock.now() - fade.start, fade.duration);
        draw_crossfade(s.queue, encoder, view.get(), *s.crossfade_pipeline, fade, opacity);
    }
    gpu::submit(s.queue, encoder);
    s.surface->present();
}

void SvgClockRenderer::resize(std::uint32_t width, std::uint32_t height) {
    State& s = *state_;
    // A zero width or height is ignored and the previous configuration is kept.
    if (width == 0 || height == 0) return;
    if (width == s.config.width && height == s.config.height) {
        log::debug(kTarget, "Resize to unchanged size {}x{} - skipped", width, height);
        return;
    }
    PhaseTimer timer = PhaseTimer::create("Resize");
    // A restyle under way was built for the old size, so it is dropped. Clearing the last values
    // makes the next evaluation produce that look again.
    if (s.restyle_job) {
        s.restyle_job.reset();
        s.style.clear_last_values();
    }
    // The fade's old frame and scissors were made for the old size, so the fade ends at once.
    s.crossfade.reset();
    s.config.width = width;
    s.config.height = height;
    s.surface->configure(s.device, s.config);

    const PixelSize box = clock_box(width, height, s.size);
    // Only a preview is drawn here. full_size_needed makes the next render start the full-size
    // background job.
    auto preview =
        svg::rasterize_svg(s.background_svg, preview_side(box.width), preview_side(box.height));
    if (preview.ok()) {
        s.background = create_texture_bind_group(s.device, s.queue, *preview, "Background");
    } else {
        log::warn(kTarget, "The background keeps its old image: {}", preview.error());
    }
    // If the background fails to parse, the old content size is kept.
    if (auto background = svg::parse_svg(s.background_svg); background.ok()) {
        s.content_size = content_size(background->width(), background->height(), box);
    }
    s.background_job.reset();
    s.full_size_needed = true;
    timer.step("background preview");

    // Fresh pipelines are made for the surface format, and the quad is then written into their
    // vertex buffer.
    s.pipelines =
        std::make_shared<const ClockPipelines>(create_pipelines(s.device, s.config.format));
    write_quad(s, *s.pipelines);

    auto tree = svg::parse_svg(s.svg);
    // If the face fails to parse, the scissors are cleared so the hands draw unclipped, and the
    // renderers keep their earlier preparation.
    if (!tree.ok()) {
        s.scissors.clear();
        log::warn(kTarget, "Failed to parse SVG on resize: {}", tree.error());
        return;
    }
    const PrepareContext context{
        .device = s.device,
        .queue = s.queue,
        .pipelines = s.pipelines,
        .svg = s.svg,
        .tree = *tree,
        .window_width = width,
        .window_height = height,
        .clock_width = box.width,
        .clock_height = box.height,
        .content_width = s.content_size.width,
        .content_height = s.content_size.height,
        .hidden_ids = s.hidden_ids,
    };
    // Every renderer is prepared again for the new size. A failure is only logged, and that
    // renderer stays in the list.
    for (const auto& renderer : s.renderers) {
        if (auto prepared = renderer->prepare(context); !prepared.ok()) {
            log::warn(kTarget, "Failed to re-prepare renderer on resize: {}", prepared.error());
        }
    }
    s.scissors = scissors_of_look(s);
    timer.step("element renderers");
    timer.total();
}

// Returning last_frame asks for a redraw right away. Returning last_frame plus one FRAME_INTERVAL
// asks for the next animation frame. nullopt asks for no timed redraw.
std::optional<std::chrono::steady_clock::time_point> SvgClockRenderer::next_redraw() const {
    const State& s = *state_;
    // A job that has ended is taken in by a frame now, not at the next tick.
    if ((s.restyle_job && s.restyle_job->ready()) ||
        (s.background_job && s.background_job->ready())) {
        return s.last_frame;
    }
    if (s.crossfade) return s.last_frame + FRAME_INTERVAL;
    for (const auto& renderer : s.renderers) {
        if (renderer->needs_continuous_redraw()) return s.last_frame + FRAME_INTERVAL;
    }
    return std::nullopt;
}

}  // namespace vantorell::renderer
