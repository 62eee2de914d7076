#pragma once

// Whole numbers of formulas, frame counts and digit textures, shared by the digit, sprite
// and glyph renderers.

#include <cstdint>
#include <string_view>

#include "clock_time.h"
#include "metadata/formula/formula.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/webgpu/handle.h"
#include "result.h"
#include "svg/render_tree.h"

namespace vantorell::renderer {

// The formula's number at the time (a truth value 1 or 0, a colour or a failure 0),
// truncated toward zero; negative values and NaN give 0, 4294967296 or more the largest
// value.
std::uint32_t whole_value(const ValueExpression& value, const ClockTime& time);

// How many frame groups "{base}_0", "{base}_1", ... exist, stopping at the first missing
// one: 1 to 10 (1 also when "{base}_0" is missing, so that its lookup reports the error).
std::uint32_t count_digit_ids(const svg::RenderTree& tree, std::string_view base_id);

// The whole drawing with `value` in decimal as the text of the part `element_id`, fitted
// into width x height and uploaded as "{element_id} Texture". Fails only with the
// rasteriser's error.
Result<TextureBinding> digit_texture(std::string_view element_id, std::string_view svg,
                                     std::uint32_t width, std::uint32_t height,
                                     const gpu::Device& device, const gpu::Queue& queue,
                                     std::uint32_t value);

}  // namespace vantorell::renderer
