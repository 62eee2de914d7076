#pragma once

// The start-up worker: a preview of the background at a third of the clock box and the
// prepared element renderers of the first look, sent to the main thread in one message.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "metadata/clock_element.h"
#include "renderer/svg/clock_box.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/hand_scissors.h"
#include "renderer/svg/one_shot.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/worker.h"
#include "renderer/webgpu/handle.h"
#include "result.h"
#include "svg/pixmap.h"

namespace vantorell::renderer {

// The preview background is this many times smaller than the clock box on each side.
inline constexpr std::uint32_t PREVIEW_DIVISOR = 3;

// Element renderers in drawing order: the moving parts in metadata order, the badge last.
using ElementRenderers = std::vector<std::unique_ptr<ElementRenderer>>;

// What a preparation pass gives: the renderers, and the boxes of their hands, which the main
// thread maps onto the window.
struct PreparedRenderers {
    ElementRenderers renderers;
    HandBoxes hand_boxes;
};

// A worker's result; it owns everything in it.
struct PreparationMessage {
    struct Prepared {
        ElementRenderers renderers;
        Pixmap background;  // the preview
        PixelSize content_size;
        HandBoxes hand_boxes;
    };
    // A full-size background.
    struct Background {
        Pixmap pixmap;
    };
    struct Failed {
        std::string message;
    };

    std::variant<Prepared, Background, Failed> value;
};

using PreparationSender = OneShotSender<PreparationMessage>;
using PreparationReceiver = OneShotReceiver<PreparationMessage>;

// The side of the preview box for a clock box side: a third, at least 1.
std::uint32_t preview_side(std::uint32_t box_side);

// What the start-up worker is given; it owns all of it.
struct StartupPreparation {
    std::string background_svg;           // the first look's background
    std::string svg;                      // the first look's recoloured face
    std::vector<ClockElement> elements;   // its visible moving parts
    std::vector<std::string> hidden_ids;  // the parts it hides
    gpu::Device device;
    gpu::Queue queue;
    std::shared_ptr<const ClockPipelines> pipelines;
    std::uint32_t window_width = 0;
    std::uint32_t window_height = 0;
    float size = 0.9f;  // clock size fraction
};

// The content size of the background fitted into the box; none, with the parser's error
// logged, when the background does not parse (the worker then ends without a message, and
// the log says why).
std::optional<PixelSize> background_content_size(std::string_view background_svg, PixelSize box);

// The start-up worker's body. Sends Prepared or Failed; stops without a message (logging
// why at error level) when the background does not parse, and before each costly step
// once the receiver has gone.
void run_startup_preparation(PreparationSender sender, StartupPreparation preparation);

// Starts the worker through the spawner and gives the receiving end of its channel.
PreparationReceiver start_startup_preparation(WorkerSpawner& spawner,
                                              StartupPreparation preparation);

// The renderer kind of the element's transform, unprepared.
std::unique_ptr<ElementRenderer> create_element_renderer(ClockElement element);

// Creates and prepares a renderer per element, in order, and the badge last, from one parse
// of `svg` and one glyph set cache, and measures the hands' boxes from it; `hidden_ids` go
// into the context. The first error fails the whole call. `cancelled`, when given, is asked
// before each costly step; once it answers true the call gives up with the error
// "Preparation cancelled".
Result<PreparedRenderers> create_element_renderers(
    const gpu::Device& device, const gpu::Queue& queue,
    const std::shared_ptr<const ClockPipelines>& pipelines, const std::string& svg,
    std::vector<ClockElement> elements, std::uint32_t window_width, std::uint32_t window_height,
    PixelSize clock, PixelSize content, const std::vector<std::string>& hidden_ids = {},
    const std::function<bool()>& cancelled = {});

}  // namespace vantorell::renderer
