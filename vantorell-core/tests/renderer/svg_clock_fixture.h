#pragma once

// The SVG clock renderer on an offscreen surface, with jobs run when the test says and a
// clock the test sets, read back pixel by pixel.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "gpu_harness.h"
#include "log/capture.h"
#include "monotonic_clock.h"
#include "renderer/offscreen_surface.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/setup_svg_renderer.h"
#include "renderer/svg/svg_clock_renderer.h"
#include "renderer/svg/svg_clock_state.h"
#include "worker_test_spawner.h"

namespace vantorell::renderer::testing {

inline ClockTime at(std::uint32_t hour, std::uint32_t minute, std::uint32_t second,
                    std::uint32_t ms = 0) {
    return ClockTime{hour, minute, second, ms};
}

// A 100 x 100 face drawn over the whole window, with `tags` as its metadata and `body` as
// its drawing after a background group "bg".
inline std::string test_face(const std::string& tags, const std::string& body = "",
                             const std::string& size = "100", const std::string& bg = "#204060") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
           "<metadata><vantorell size=\"" +
           size + "\">" + tags +
           "</vantorell></metadata>"
           "<g id=\"bg\"><rect width=\"100\" height=\"100\" fill=\"" +
           bg + "\"/></g>" + body + "</svg>";
}

// A hand pointing up from the middle, turned by `angle`.
inline std::string hand_face(const std::string& angle, const std::string& more_tags = "") {
    return test_face(
        "<rotate id=\"hand\" value=\"" + angle + "\" center-x=\"50\" center-y=\"50\"/>" + more_tags,
        "<g id=\"hand\"><rect x=\"46\" y=\"10\" width=\"8\" height=\"40\" fill=\"#ff0000\"/></g>");
}

class SvgClockTest : public GpuTest {
protected:
    using Instant = std::chrono::steady_clock::time_point;

    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        capture_ = std::make_unique<log::LogCapture>();
    }
    void TearDown() override {
        renderer_.reset();
        pending_.reset();
        spawner_->drop_all();
        spawner_->join();
        GpuTest::TearDown();
    }

    // The pending renderer of `svg` on a width x height offscreen surface, its first look
    // evaluated at `now`.
    PendingSvgRenderer make_pending(const std::string& svg, std::uint32_t width,
                                    std::uint32_t height, const ClockTime& now = at(0, 0, 10)) {
        auto look = first_look(svg, SettingsMap{}, now);
        EXPECT_TRUE(look.ok()) << (look.ok() ? "" : look.error().text());
        SurfaceConfig config;
        config.format = WGPUTextureFormat_RGBA8Unorm;
        config.width = width;
        config.height = height;
        surface_->configure(gpu().device, config);
        GpuObjects objects{
            .instance = gpu().instance,
            .device = gpu().device,
            .queue = gpu().queue,
            .surface = surface_,
            .config = config,
            .pipelines = std::make_shared<const ClockPipelines>(
                create_pipelines(gpu().device, config.format)),
        };
        return start_pending_renderer(
            std::move(*look), std::move(objects),
            RendererServices{threads_ ? threads_ : spawner_, steady_ ? steady_ : clock_});
    }

    // The running renderer: the start-up job run and taken in.
    SvgClockRenderer& make_renderer(const std::string& svg, std::uint32_t width = 100,
                                    std::uint32_t height = 100,
                                    const ClockTime& now = at(0, 0, 10)) {
        pending_.emplace(make_pending(svg, width, height, now));
        spawner_->run_all();
        PollResult result = pending_->poll();
        EXPECT_EQ(result.kind, PollResult::Kind::Ready) << result.error;
        pending_.reset();
        renderer_ = std::move(result.renderer);
        return *renderer_;
    }

    const SvgClockRenderer::State& state() const { return renderer_->state(); }

    Pixels frame() const {
        const SurfaceConfig& config = surface_->config();
        Target target{
            surface_->texture(), {}, std::max(config.width, 1u), std::max(config.height, 1u)};
        return read_back(target);
    }

    std::vector<std::string> messages(log::Level level) const { return capture_->messages(level); }

    std::shared_ptr<OffscreenSurface> surface_ = std::make_shared<OffscreenSurface>();
    std::shared_ptr<TestSpawner> spawner_ =
        std::make_shared<TestSpawner>(TestSpawner::Mode::OnDemand);
    std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>(Instant(std::chrono::hours(1)));
    // When set, renderers read this clock instead of clock_ and start their jobs here
    // instead of spawner_.
    std::shared_ptr<const MonotonicClock> steady_;
    std::shared_ptr<WorkerSpawner> threads_;
    std::unique_ptr<log::LogCapture> capture_;
    std::optional<PendingSvgRenderer> pending_;
    std::unique_ptr<SvgClockRenderer> renderer_;
};

}  // namespace vantorell::renderer::testing
