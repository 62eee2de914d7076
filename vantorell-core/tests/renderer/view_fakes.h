/*
 * Fakes that stand in for renderer creation and the clocks, so view and application code can run
 * without a GPU or real time. Each fake holds a shared_ptr to a plain struct that the test also
 * keeps: RendererLog, PendingScript, FakeClocks or FakeCreation. The test scripts results and
 * clock readings through these structs, and reads back what was asked, even after the view has
 * destroyed the fake. fake_services wires one FakeCreation into ViewServices, and ready() builds
 * the Ready result a script hands out.
 */
#pragma once

// Fake renderers, a fake pending renderer and hand-set clocks for the view and the
// application object.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock_renderer.h"
#include "clock_window.h"
#include "view_services.h"

namespace vantorell::testing {

using Instant = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

// What a fake renderer was asked to do, kept after the renderer is gone.
struct RendererLog {
    // The time passed to each render call, in call order.
    std::vector<ClockTime> frames;
    // Width and height of each resize call, in call order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
    // Returned unchanged by next_redraw; the test sets it to steer when the view redraws.
    std::optional<Instant> next_redraw;
};

class FakeRenderer final : public ClockRenderer {
public:
    explicit FakeRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}
    void render(const ClockTime& time) override { log_->frames.push_back(time); }
    void resize(std::uint32_t width, std::uint32_t height) override {
        log_->resizes.emplace_back(width, height);
    }
    std::optional<Instant> next_redraw() const override { return log_->next_redraw; }

private:
    std::shared_ptr<RendererLog> log_;
};

// Answers each poll with the next scripted result; Pending once the script is used up.
struct PendingScript {
    // Consumed from the front, each result handed out once.
    std::deque<PendingClockRenderer::Poll> results;
    std::optional<Instant> next_loading_frame;
    // Counts every poll, including those made after the script ran out.
    int polls = 0;
};

class FakePending final : public PendingClockRenderer {
public:
    explicit FakePending(std::shared_ptr<PendingScript> script) : script_(std::move(script)) {}
    Poll poll() override {
        ++script_->polls;
        // An empty script keeps answering Pending, so the view goes on waiting rather than
        // failing.
        if (script_->results.empty()) return Pending{};
        Poll next = std::move(script_->results.front());
        script_->results.pop_front();
        return next;
    }
    std::optional<Instant> next_loading_frame() const override {
        return script_->next_loading_frame;
    }

private:
    std::shared_ptr<PendingScript> script_;
};

struct FakeClocks {
    // Starts an hour after the clock's zero, so instants up to an hour before now still lie after
    // Instant{}.
    Instant now = Instant{} + std::chrono::hours(1);
    // Returned by wall_clock_ms until the test changes it.
    std::int64_t wall_ms = 1'700'000'000'000;
    ClockTime local{12, 0, 0, 0};
};

// What renderer creation gives: a pending renderer, or an error; the message screen
// likewise.
struct FakeCreation {
    // When set, every clock creation returns this error instead of a pending renderer;
    // clock_creations still counts the attempt.
    std::optional<renderer::CreateError> clock_error;
    std::optional<renderer::CreateError> message_error;
    // Shared with every FakePending this creation makes, so successive clock renderers draw on one
    // script.
    std::shared_ptr<PendingScript> pending = std::make_shared<PendingScript>();
    std::shared_ptr<RendererLog> message = std::make_shared<RendererLog>();
    std::shared_ptr<FakeClocks> clocks = std::make_shared<FakeClocks>();
    int clock_creations = 0;
    int message_creations = 0;
    // What the last clock renderer's workers were to wake.
    std::shared_ptr<const LoopWaker> waker;
};

inline ViewServices fake_services(const std::shared_ptr<FakeCreation>& creation) {
    ViewServices services;
    // The lambda copies the shared_ptr, so the services keep the creation alive and the test sees
    // the counts and the waker through its own copy.
    services.create_clock_renderer =
        [creation](const ClockSource&, const std::shared_ptr<ClockWindow>&, const SettingsMap&,
                   const std::shared_ptr<const LoopWaker>& waker)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        ++creation->clock_creations;
        creation->waker = waker;
        if (creation->clock_error) return *creation->clock_error;
        return std::unique_ptr<PendingClockRenderer>(
            std::make_unique<FakePending>(creation->pending));
    };
    services.create_message_renderer = [creation](const std::shared_ptr<ClockWindow>&)
        -> renderer::CreateResult<std::unique_ptr<ClockRenderer>> {
        ++creation->message_creations;
        if (creation->message_error) return *creation->message_error;
        return std::unique_ptr<ClockRenderer>(std::make_unique<FakeRenderer>(creation->message));
    };
    // Each function reads the shared FakeClocks at call time, so changing a field moves time for
    // the view at once.
    services.now = [clocks = creation->clocks] { return clocks->now; };
    services.wall_clock_ms = [clocks = creation->clocks] { return clocks->wall_ms; };
    services.local_time = [clocks = creation->clocks] { return clocks->local; };
    return services;
}

// The FakeRenderer logs into the caller's log, which outlives the renderer.
inline PendingClockRenderer::Poll ready(const std::shared_ptr<RendererLog>& log) {
    return PendingClockRenderer::Ready{std::make_unique<FakeRenderer>(log)};
}

// A fixed window handle of 1, an empty display handle and an 800 x 600 inner size at scale 1.
class FakeWindowBase : public ClockWindow {
public:
    Result<NativeWindowHandle> window_handle() const override { return NativeWindowHandle{1}; }
    Result<NativeDisplayHandle> display_handle() const override { return NativeDisplayHandle{}; }
    WindowSize inner_size() const override { return {800, 600}; }
    double scale_factor() const override { return 1.0; }
};

}  // namespace vantorell::testing
