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

// From the tree of the look's recoloured face, for renderers prepared for `content` in a
// window of the given size.
HandScissors hand_scissors(const svg::RenderTree& tree,
                           const std::vector<std::unique_ptr<ElementRenderer>>& renderers,
                           PixelSize content, std::uint32_t window_width,
                           std::uint32_t window_height);

// The scissor of one hand at a frame's time.
PixelRect hand_scissor_at(const HandScissor& hand, const ClockTime& time,
                          std::uint32_t window_width, std::uint32_t window_height);

}  // namespace vantorell::renderer
