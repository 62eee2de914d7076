#pragma once

// The clock of a metadata-driven SVG face on the GPU, once its first look is prepared: each
// frame takes in finished worker jobs, evaluates the style, draws the background and the
// moving parts, and lays the fading previous look over them while a cross-fade runs.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "clock_renderer.h"
#include "clock_source.h"
#include "clock_window.h"
#include "renderer/create_error.h"
#include "renderer/svg/renderer_services.h"
#include "settings/settings_map.h"

namespace vantorell::renderer {

class PendingSvgRenderer;

class SvgClockRenderer final : public ClockRenderer {
public:
    // Loads the face, sets up the GPU, presents the first loading frame and starts the
    // start-up worker. Blocks until the graphics interface has answered; main thread only.
    // NoGpu: no adapter or no surface (show the message screen); Fatal: anything else.
    static CreateResult<PendingSvgRenderer> create(const ClockSource& source,
                                                   std::shared_ptr<ClockWindow> window,
                                                   const SettingsMap& settings);
    // The same with the spawner of its jobs and the clock it reads (tests inject their own).
    static CreateResult<PendingSvgRenderer> create(const ClockSource& source,
                                                   std::shared_ptr<ClockWindow> window,
                                                   const SettingsMap& settings,
                                                   RendererServices services);

    void render(const ClockTime& time) override;
    // A side of 0 changes nothing.
    void resize(std::uint32_t width, std::uint32_t height) override;
    // The last frame's instant (so at once) when a job's result waits to be taken in; during
    // a cross-fade, or while a part moves continuously, 16 ms after the last frame.
    std::optional<std::chrono::steady_clock::time_point> next_redraw() const override;

    // The renderer's state; assembled by the pending renderer (svg_clock_state.h).
    struct State;
    explicit SvgClockRenderer(std::unique_ptr<State> state);
    ~SvgClockRenderer() override;
    SvgClockRenderer(const SvgClockRenderer&) = delete;
    SvgClockRenderer& operator=(const SvgClockRenderer&) = delete;

    const State& state() const { return *state_; }

private:
    std::unique_ptr<State> state_;
};

}  // namespace vantorell::renderer
