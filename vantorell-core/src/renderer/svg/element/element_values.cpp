/*
 * Whole numbers and textures derived from formulas. whole_value truncates a formula's result.
 * count_digit_ids counts numbered frame groups. digit_texture replaces the part's text, rasterises
 * the whole face, and uploads the result, in that order.
 */
#include "renderer/svg/element/element_values.h"

#include <fmt/format.h>

#include <string>

#include "svg/fit.h"
#include "svg/rasterize.h"
#include "svg/text_surgery.h"

namespace vantorell::renderer {

std::uint32_t whole_value(const ValueExpression& value, const ClockTime& time) {
    return svg::saturate_to_u32(value.number(time));
}

std::uint32_t count_digit_ids(const svg::RenderTree& tree, std::string_view base_id) {
    std::uint32_t count = 0;
    while (count < 10 && tree.contains(fmt::format("{}_{}", base_id, count))) ++count;
    return count == 0 ? 1 : count;
}

Result<TextureBinding> digit_texture(std::string_view element_id, std::string_view svg,
                                     std::uint32_t width, std::uint32_t height,
                                     const gpu::Device& device, const gpu::Queue& queue,
                                     std::uint32_t value) {
    const std::string changed = svg::replace_text(svg, element_id, fmt::format("{}", value));
    auto pixmap = svg::rasterize_svg(changed, width, height);
    if (!pixmap.ok()) return std::move(pixmap).take_error();
    // The label is taken from the element id, so each digit part's texture is named after it.
    return create_texture_bind_group(device, queue, *pixmap, fmt::format("{} Texture", element_id));
}

}  // namespace vantorell::renderer
