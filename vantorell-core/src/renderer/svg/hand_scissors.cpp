#include "renderer/svg/hand_scissors.h"

#include "renderer/svg/element/hand_renderer.h"

namespace vantorell::renderer {

HandScissors hand_scissors(const svg::RenderTree& tree,
                           const std::vector<std::unique_ptr<ElementRenderer>>& renderers,
                           PixelSize content, std::uint32_t window_width,
                           std::uint32_t window_height) {
    HandScissors scissors(renderers.size());
    const FloatRect rect = content_rect(content.width, content.height, window_width, window_height);
    const float scale_x = static_cast<float>(content.width) / tree.width();
    const float scale_y = static_cast<float>(content.height) / tree.height();
    if (!(scale_x > 0.0f) || !(scale_y > 0.0f)) return scissors;
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const auto* hand = dynamic_cast<const HandRenderer*>(renderers[i].get());
        if (hand == nullptr || hand->element().transform.rotate() == nullptr) continue;
        const auto box = tree.bounding_box(hand->element().id);
        if (!box) continue;
        const auto pivot = hand->pivot();
        scissors[i] = HandScissor{
            .ink = FloatRect{rect.left + box->left * scale_x, rect.top + box->top * scale_y,
                             rect.left + box->right * scale_x, rect.top + box->bottom * scale_y},
            .pivot_x = rect.left + pivot[0] * static_cast<float>(content.width),
            .pivot_y = rect.top + pivot[1] * static_cast<float>(content.height),
            .angle = hand->element().transform.rotate()->angle_expr,
        };
    }
    return scissors;
}

PixelRect hand_scissor_at(const HandScissor& hand, const ClockTime& time,
                          std::uint32_t window_width, std::uint32_t window_height) {
    const FloatRect turned =
        turned_box(hand.ink, hand.pivot_x, hand.pivot_y, hand.angle.number(time));
    return scissor_of(turned, window_width, window_height);
}

}  // namespace vantorell::renderer
