#pragma once

// The restyle worker: rasterises a new look's background at the full clock box and prepares
// its element renderers, off the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metadata/fade_duration.h"
#include "renderer/svg/clock_box.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/one_shot.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/startup_preparation.h"
#include "renderer/svg/style_state.h"
#include "renderer/svg/worker.h"
#include "renderer/webgpu/handle.h"
#include "result.h"
#include "svg/pixmap.h"

namespace vantorell::renderer {

// A new look, ready to replace the one on screen.
struct Restyled {
    std::string svg;
    std::string background_svg;
    Pixmap background;           // background_svg at the full clock box
    ElementRenderers renderers;  // of the visible parts, the badge last
    std::optional<FadeDuration> fade;
    PixelSize content_size;  // the face fitted into the clock box
    float size = DEFAULT_CLOCK_SIZE;
    std::vector<std::string> hidden_ids;  // of StyledClock
    HandBoxes hand_boxes;                 // of the renderers
};

// The restyle channel: a Restyled or the error text of its preparation.
using RestyleResult = Result<Restyled>;
using RestyleSender = OneShotSender<RestyleResult>;
using RestyleReceiver = OneShotReceiver<RestyleResult>;

// The worker's body, for a window of width x height at the time the job started. Sends a
// Restyled or the error text; stops without sending when the background does not parse,
// and before each costly step once the receiver has gone.
void run_restyle(StyledClock styled, gpu::Device device, gpu::Queue queue,
                 std::shared_ptr<const ClockPipelines> pipelines, std::uint32_t width,
                 std::uint32_t height, RestyleSender sender);

// Starts the worker through the spawner and gives the receiving end of its channel.
RestyleReceiver start_restyle(WorkerSpawner& spawner, StyledClock styled, gpu::Device device,
                              gpu::Queue queue, std::shared_ptr<const ClockPipelines> pipelines,
                              std::uint32_t width, std::uint32_t height);

}  // namespace vantorell::renderer
