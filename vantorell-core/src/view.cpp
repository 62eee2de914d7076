/*
 * Runs one window's drawing. create starts preparing the GPU clock renderer, or puts the message
 * renderer in place at once when that fails without being fatal. redraw polls the pending renderer
 * until it is ready or has failed, applies a resize that arrived meanwhile, and then lets tick
 * decide whether to draw. Regular ticks fall TICK_SLACK after each whole period of the wall clock.
 * The first frame, a lost frame or the renderer's own next_redraw also lead to drawing.
 */
#include "view.h"

#include <algorithm>
#include <utility>

#include "log/log.h"
#include "timing.h"

namespace vantorell {

namespace {

constexpr std::string_view kTarget = "vantorell_core::view";

}  // namespace

View::View(ViewServices services, std::uint64_t period_ms)
    : services_(std::move(services)), period_ms_(period_ms) {
    // created_ is the start point for the first-frame log line.
    next_tick_ = created_ = services_.now();
}

View::~View() = default;

renderer::CreateResult<View> View::create(const ClockSource& source,
                                          std::shared_ptr<ClockWindow> window,
                                          const SettingsMap& settings, std::uint64_t period_ms,
                                          ViewServices services,
                                          std::shared_ptr<const LoopWaker> waker) {
    View view(std::move(services), period_ms);
    auto pending = view.services_.create_clock_renderer(source, window, settings, waker);
    if (pending.ok()) {
        view.pending_ = std::move(*pending);
        return view;
    }
    renderer::CreateError error = std::move(pending).take_error();
    // Any error kind other than Fatal falls back to the message screen.
    if (error.kind == renderer::CreateError::Kind::Fatal) return error;

    log::error(kTarget, "No GPU, showing a message instead of the clock: {}", error.text());
    auto message = view.services_.create_message_renderer(window);
    if (!message.ok()) {
        renderer::CreateError failure = std::move(message).take_error();
        // A message screen that cannot be made becomes Fatal, keeping only its message.
        return renderer::CreateError::fatal(std::move(failure.message));
    }
    view.renderer_ = std::move(*message);
    // The clocks restart once the message renderer exists, so the first-frame time counts from
    // here.
    view.next_tick_ = view.created_ = view.services_.now();
    return view;
}

Result<void> View::redraw() {
    if (pending_) {
        auto polled = pending_->poll();
        // Nothing is drawn by the view while the renderer is still being prepared.
        if (std::holds_alternative<PendingClockRenderer::Pending>(polled)) return {};
        if (auto* failed = std::get_if<PendingClockRenderer::Failed>(&polled)) {
            pending_.reset();
            log::error(kTarget, "Renderer preparation failed: {}", failed->error);
            return make_error(std::move(failed->error));
        }
        pending_.reset();
        renderer_ = std::move(std::get<PendingClockRenderer::Ready>(polled).renderer);
        // A size recorded while the renderer was pending is applied before the first tick, so the
        // first frame uses the window's latest size.
        if (pending_resize_) {
            const auto [width, height] = *pending_resize_;
            pending_resize_.reset();
            renderer_->resize(width, height);
        }
    }
    tick();
    return {};
}

void View::resize(std::uint32_t width, std::uint32_t height) {
    if (renderer_) {
        renderer_->resize(width, height);
    } else {
        // Only the latest size is kept.
        pending_resize_ = std::pair{width, height};
    }
}

std::optional<View::Instant> View::next_redraw() const {
    if (!renderer_) return std::nullopt;
    return renderer_->next_redraw();
}

std::optional<View::Instant> View::loading_deadline() const {
    if (!pending_) return std::nullopt;
    if (const auto next = pending_->next_loading_frame()) return *next;
    // A pending renderer with no loading frame yet is due now, so the loop polls it at once.
    return services_.now();
}

void View::move_tick(Instant now) {
    // A period of 0 counts as 1, which keeps the modulo from dividing by zero.
    const std::uint64_t period = std::max<std::uint64_t>(period_ms_, 1);
    const std::int64_t wall = services_.wall_clock_ms();
    const std::uint64_t elapsed = wall < 0 ? 0 : static_cast<std::uint64_t>(wall);
    // Example: with period 1000 and wall 12'345'678 ms the remainder is 678, so the next tick is
    // now + 322 ms + 5 ms, 5 ms after the next whole second. A remainder of 0 waits one full
    // period. A negative wall clock counts as 0.
    next_tick_ = now + std::chrono::milliseconds(period - elapsed % period) + TICK_SLACK;
}

void View::tick() {
    if (!renderer_) return;
    const Instant now = services_.now();
    // A lost picture is drawn again at once, like a due tick.
    const bool due = now >= next_tick_ || !first_frame_done_ || frame_lost_;
    // A renderer without its own schedule draws only when a tick is due. A renderer with one also
    // draws once its own time has come, and that draw leaves the regular tick where it is.
    const auto next = renderer_->next_redraw();
    if (!next) {
        if (!due) return;
        move_tick(now);
    } else if (due) {
        move_tick(now);
    } else if (now < *next) {
        return;
    }
    // This is cleared before rendering, so a later invalidate still forces another frame.
    frame_lost_ = false;

    const ClockTime time = services_.local_time();
    log::debug(kTarget, "Time: {:02}:{:02}:{:02}", time.hour, time.minute, time.second);
    renderer_->render(time);
    // The first-frame time is logged once per view.
    if (!first_frame_done_) {
        first_frame_done_ = true;
        log::info(kTarget, "First frame rendered {} after start",
                  duration_text(services_.now() - created_));
    }
}

}  // namespace vantorell
