/*
 * Computes per-hand clip rectangles in three steps. measure_hand_boxes asks the render tree for
 * each rotating hand's bounding box in drawing units, indexed like the renderers. hand_scissors
 * maps those boxes and each hand's pivot into window pixels once for a given window size.
 * hand_scissor_at turns the ink box about the pivot by the hand's angle at a frame's time and
 * converts the result to a pixel rectangle.
 */
#include "renderer/svg/hand_scissors.h"

#include "renderer/svg/element/hand_renderer.h"

namespace vantorell::renderer {

namespace {

// Renderers that are not HandRenderer and hands without a rotate transform both yield null, so
// neither is measured nor clipped.
const HandRenderer* hand_of(const ElementRenderer* renderer) {
    const auto* hand = dynamic_cast<const HandRenderer*>(renderer);
    if (hand == nullptr || hand->element().transform.rotate() == nullptr) return nullptr;
    return hand;
}

}  // namespace

HandBoxes measure_hand_boxes(const svg::RenderTree& tree,
                             const std::vector<std::unique_ptr<ElementRenderer>>& renderers) {
    HandBoxes measured{{}, tree.width(), tree.height()};
    measured.boxes.resize(renderers.size());
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        if (const HandRenderer* hand = hand_of(renderers[i].get())) {
            measured.boxes[i] = tree.bounding_box(hand->element().id);
        }
    }
    return measured;
}

HandScissors hand_scissors(const HandBoxes& boxes,
                           const std::vector<std::unique_ptr<ElementRenderer>>& renderers,
                           PixelSize content, std::uint32_t window_width,
                           std::uint32_t window_height) {
    HandScissors scissors(renderers.size());
    const FloatRect rect = content_rect(content.width, content.height, window_width, window_height);
    const float scale_x = static_cast<float>(content.width) / boxes.drawing_width;
    const float scale_y = static_cast<float>(content.height) / boxes.drawing_height;
    // The negated comparisons also catch NaN, for example 0/0 from an empty content and drawing; a
    // zero, negative or NaN scale leaves every entry empty.
    if (!(scale_x > 0.0f) || !(scale_y > 0.0f)) return scissors;
    // Bounded by both sizes, so when fewer boxes were measured than there are renderers, the extra
    // renderers get no scissor.
    for (std::size_t i = 0; i < renderers.size() && i < boxes.boxes.size(); ++i) {
        const HandRenderer* hand = hand_of(renderers[i].get());
        const std::optional<svg::BoundingBox>& box = boxes.boxes[i];
        if (hand == nullptr || !box) continue;
        const auto pivot = hand->pivot();
        // The box scales by content/drawing size, while the pivot scales by content size alone;
        // for example, content 400 wide over a drawing 200 wide maps box left 10 to rect.left +
        // 20.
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
