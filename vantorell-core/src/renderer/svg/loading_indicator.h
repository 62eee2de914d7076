#pragma once

// The emblem that turns while the first look of a clock is prepared on a worker: three
// rings, two turning in opposite directions with an eased motion, drawn straight onto the
// window surface.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "renderer/render_surface.h"
#include "renderer/svg/frame_interval.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/handle.h"
#include "result.h"
#include "svg/pixmap.h"

namespace vantorell {
class MonotonicClock;
}

namespace vantorell::renderer {

// The indicator's SVG text, with the placeholders "{MIDDLE}" and "{OUTER}", each once.
extern const std::string_view LOADING_SVG;

// The middle ring's angle in degrees, t after the indicator started: still for 0.3 s, then
// an eased turn every 2.2 s.
float loading_angle(std::chrono::nanoseconds elapsed);

// The angle to the nearest tenth with one decimal, ties to even, keeping a minus zero.
std::string loading_angle_text(float degrees);

// The SVG with the middle ring at `degrees` and the outer ring at its negation.
std::string loading_svg_at(float degrees);

class LoadingIndicator {
public:
    using Instant = std::chrono::steady_clock::time_point;
    // Draws the indicator's SVG fitted into width x height (svg::rasterize_svg).
    using Rasterize =
        std::function<Result<Pixmap>(std::string_view text, std::uint32_t width,
                                     std::uint32_t height)>;

    // Starts the animation now; no frame has been presented yet. Without `rasterize` the
    // frames are drawn by svg::rasterize_svg.
    LoadingIndicator(std::uint32_t width, std::uint32_t height, gpu::Device device,
                     gpu::Queue queue, std::shared_ptr<RenderSurface> surface,
                     std::shared_ptr<const ClockPipelines> pipelines,
                     std::shared_ptr<const MonotonicClock> clock, Rasterize rasterize = {});

    // Draws and presents at most one frame every FRAME_INTERVAL. A texture that cannot be
    // acquired skips the frame silently; a frame that cannot be rasterised is logged as an
    // error at the first failure of a run, and a presented frame ends the run.
    void draw_frame();

    // When the last frame was presented; none before the first.
    std::optional<Instant> last_frame() const { return last_frame_; }
    // When the next frame is due: FRAME_INTERVAL after the later of the last presented frame
    // and the last failed acquisition, so that a lost surface does not make the caller spin.
    // None before any attempt.
    std::optional<Instant> next_deadline() const;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    Instant start() const { return start_; }

private:
    std::optional<Instant> last_frame_;
    std::optional<Instant> last_failed_;
    std::uint32_t width_;
    std::uint32_t height_;
    gpu::Device device_;
    gpu::Queue queue_;
    std::shared_ptr<RenderSurface> surface_;
    std::shared_ptr<const ClockPipelines> pipelines_;
    std::shared_ptr<const MonotonicClock> clock_;
    Rasterize rasterize_;
    Instant start_;
    // Rasterising has failed since the last presented frame.
    bool failing_ = false;
    // The last picture uploaded, with the text it was drawn from.
    struct Drawn {
        std::string svg;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TextureBinding binding;
    };
    std::optional<Drawn> drawn_;
};

}  // namespace vantorell::renderer
