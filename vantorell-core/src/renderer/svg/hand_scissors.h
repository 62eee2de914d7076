#pragma once

// Where each hand can draw in a frame: its ink box turned about its pivot by the frame's
// angle. The Dynamic pipeline shades the whole content rectangle for every hand; on a
// software driver that costs as much as the background, so each hand's draw is clipped to
// what it can cover.

#include <cstdint>
#include <optional>
#include <vector>

#include "clock_time.h"
#include "metadata/formula/formula.h"
#include "renderer/svg/clock_box.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/svg_clock_scissor.h"
#include "svg/render_tree.h"

namespace vantorell::renderer {

struct HandScissor {
    FloatRect ink;  // window pixels, as drawn at angle 0
    float pivot_x = 0;
    float pivot_y = 0;
    ValueExpression angle;  // degrees, as the hand reads it
};

// By renderer index; none for parts that are not hands (they draw their own quads) and for
// hands whose box is unknown (they draw unclipped).
using HandScissors = std::vector<std::optional<HandScissor>>;

// Each hand's box as drawn at angle 0, in drawing units, by renderer index (none for parts
// that are not hands and for unknown boxes), and the drawing's size. Measured where the
// renderers are prepared, on their worker: measuring a group the SVG library composes
// through images takes long.
struct HandBoxes {
    std::vector<std::optional<svg::BoundingBox>> boxes;
    float drawing_width = 0;
    float drawing_height = 0;
};

// From the tree of the look's recoloured face that the renderers were prepared with.
HandBoxes measure_hand_boxes(const svg::RenderTree& tree,
                             const std::vector<std::unique_ptr<ElementRenderer>>& renderers);

// The boxes mapped onto a window of the given size, for renderers prepared for `content`;
// nothing is measured.
HandScissors hand_scissors(const HandBoxes& boxes,
                           const std::vector<std::unique_ptr<ElementRenderer>>& renderers,
                           PixelSize content, std::uint32_t window_width,
                           std::uint32_t window_height);

// The scissor of one hand at a frame's time.
PixelRect hand_scissor_at(const HandScissor& hand, const ClockTime& time,
                          std::uint32_t window_width, std::uint32_t window_height);

}  // namespace vantorell::renderer
