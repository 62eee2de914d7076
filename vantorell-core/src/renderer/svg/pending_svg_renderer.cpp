/*
 * Polls a worker that prepares the SVG clock's renderers, drawing loading frames meanwhile, and
 * turns the waiting state into a running SvgClockRenderer once the prepared message arrives. A
 * poll takes one of three paths: it draws a loading frame and reports pending; it reports a
 * failure; or it uploads the content quad and the background texture, maps the measured hand boxes
 * to scissors, and moves the device, surface, pipelines and other held resources into the new
 * renderer's state.
 */
#include "renderer/svg/pending_svg_renderer.h"

#include <utility>

#include "log/log.h"
#include "renderer/svg/hand_scissors.h"
#include "renderer/svg/pending_svg_state.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/svg_clock_state.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"

namespace vantorell::renderer {

PendingSvgRenderer::PendingSvgRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
PendingSvgRenderer::~PendingSvgRenderer() = default;
PendingSvgRenderer::PendingSvgRenderer(PendingSvgRenderer&&) noexcept = default;
PendingSvgRenderer& PendingSvgRenderer::operator=(PendingSvgRenderer&&) noexcept = default;

std::optional<std::chrono::steady_clock::time_point> PendingSvgRenderer::last_loading_frame()
    const {
    return state_->loading.last_frame();
}

std::optional<std::chrono::steady_clock::time_point> PendingSvgRenderer::next_loading_frame()
    const {
    return state_->loading.next_deadline();
}

PollResult PendingSvgRenderer::poll() {
    State& s = *state_;
    Received<PreparationMessage> received = s.receiver.try_receive();
    // No message yet: the emblem is drawn, at most once per frame interval, and the poll reports
    // pending.
    if (received.empty()) {
        s.loading.draw_frame();
        return PollResult::pending();
    }
    // Closed means the worker dropped its sender without sending, which is reported as a panic.
    if (received.closed()) return PollResult::failed("Renderer preparation panicked");
    PreparationMessage& message = *received.message;
    if (auto* failed = std::get_if<PreparationMessage::Failed>(&message.value)) {
        return PollResult::failed(std::move(failed->message));
    }
    auto* prepared = std::get_if<PreparationMessage::Prepared>(&message.value);
    // A message that is neither Failed nor Prepared is reported in the same way as a lost worker.
    if (prepared == nullptr) return PollResult::failed("Renderer preparation panicked");

    { const PreparationReceiver done = std::move(s.receiver); }
    s.timer.step("preview preparation");
    s.timer.total();

    const PixelSize content = prepared->content_size;
    gpu::write_buffer(
        s.queue, s.pipelines->vertex_buffer, 0,
        gpu::bytes_of(quad_vertices(content.width, content.height, s.width, s.height)));
    TextureBinding background =
        create_texture_bind_group(s.device, s.queue, prepared->background, "Background");

    // The scissors are mapped onto the surface configuration's size, while the quad above uses the
    // state's width and height.
    HandScissors scissors = hand_scissors(prepared->hand_boxes, prepared->renderers, content,
                                          s.config.width, s.config.height);
    // One instant seeds last_frame and both job start times, so all three begin equal.
    const auto now = s.services.clock->now();
    // Most fields are moved out of s into the new state; clear_color, size and the content size
    // are copied.
    auto renderer = std::unique_ptr<SvgClockRenderer::State>(new SvgClockRenderer::State{
        .instance = std::move(s.instance),
        .services = std::move(s.services),
        .device = std::move(s.device),
        .queue = std::move(s.queue),
        .surface = std::move(s.surface),
        .config = std::move(s.config),
        .pipelines = std::move(s.pipelines),
        .clear_color = s.clear_color,
        .style = std::move(s.style),
        .svg = std::move(s.svg),
        .background_svg = std::move(s.background_svg),
        .hidden_ids = std::move(s.hidden_ids),
        .renderers = std::move(prepared->renderers),
        .scissors = std::move(scissors),
        .hand_boxes = std::move(prepared->hand_boxes),
        .background = std::move(background),
        .content_size = content,
        .size = s.size,
        .crossfade = std::nullopt,
        .crossfade_pipeline = std::nullopt,
        .background_job = std::nullopt,
        .restyle_job = std::nullopt,
        .background_job_started = now,
        .restyle_job_started = now,
        .full_size_needed = true,
        .last_frame = now,
    });
    return PollResult::ready(std::make_unique<SvgClockRenderer>(std::move(renderer)));
}

}  // namespace vantorell::renderer
