/*
 * Builds the set of services a View uses in the program itself. It holds callables that create the
 * SVG GPU clock renderer and the message renderer, read the steady clock, read the system clock as
 * milliseconds since the epoch, and give the local time. PendingSvg turns
 * renderer::PendingSvgRenderer's poll results into the PendingClockRenderer variant, so View works
 * only through that interface.
 */
#include "view_services.h"

#include <ctime>

#include "local_clock_time.h"
#include "renderer/message_renderer.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/svg_clock_renderer.h"

namespace vantorell {

namespace {

// The GPU clock renderer while its start-up worker runs.
class PendingSvg final : public PendingClockRenderer {
public:
    // The pending SVG renderer is moved in and owned here.
    explicit PendingSvg(renderer::PendingSvgRenderer pending) : pending_(std::move(pending)) {}

    // Ready hands over the renderer. Error, and any kind the switch does not return for, becomes
    // Failed with the result's error text.
    Poll poll() override {
        renderer::PollResult result = pending_.poll();
        switch (result.kind) {
            case renderer::PollResult::Kind::Pending:
                return Pending{};
            case renderer::PollResult::Kind::Ready:
                return Ready{std::move(result.renderer)};
            case renderer::PollResult::Kind::Error:
                break;
        }
        return Failed{std::move(result.error)};
    }
    // Loading-frame timing comes straight from the wrapped renderer.
    std::optional<Instant> next_loading_frame() const override {
        return pending_.next_loading_frame();
    }

private:
    renderer::PendingSvgRenderer pending_;
};

}  // namespace

ViewServices ViewServices::system() {
    ViewServices services;
    services.create_clock_renderer = [](const ClockSource& source,
                                        const std::shared_ptr<ClockWindow>& window,
                                        const SettingsMap& settings,
                                        const std::shared_ptr<const LoopWaker>& waker)
        -> renderer::CreateResult<std::unique_ptr<PendingClockRenderer>> {
        // The loop's waker is handed to the renderer's services, so its workers can wake the loop
        // when they end.
        auto pending = renderer::SvgClockRenderer::create(
            source, window, settings, renderer::RendererServices::program(waker));
        // Errors are passed on unchanged, keeping their kind, so View can tell a missing GPU from
        // a fatal failure.
        if (!pending.ok()) return std::move(pending).take_error();
        // The result is converted to the base-class pointer that the CreateResult type names.
        return std::unique_ptr<PendingClockRenderer>(
            std::make_unique<PendingSvg>(std::move(*pending)));
    };
    services.create_message_renderer = [](const std::shared_ptr<ClockWindow>& window)
        -> renderer::CreateResult<std::unique_ptr<ClockRenderer>> {
        // The title and lines are copied into owned strings for the message renderer.
        auto message = renderer::MessageRenderer::create(
            window, std::string(renderer::MESSAGE_TITLE),
            std::vector<std::string>(renderer::MESSAGE_LINES.begin(),
                                     renderer::MESSAGE_LINES.end()));
        if (!message.ok()) return std::move(message).take_error();
        return std::unique_ptr<ClockRenderer>(std::move(*message));
    };
    services.now = [] { return std::chrono::steady_clock::now(); };
    // Milliseconds since the Unix epoch by the system clock; View treats a negative value as 0.
    services.wall_clock_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    services.local_time = [] { return local_clock_time(); };
    return services;
}

}  // namespace vantorell
