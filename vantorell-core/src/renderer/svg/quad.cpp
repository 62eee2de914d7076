/*
 * Computes the four clip-space vertices of a textured quad, either content centred in the window
 * or an arbitrary pixel rectangle. Both functions emit bottom-left, bottom-right, top-right,
 * top-left, the order QUAD_INDICES winds counter-clockwise.
 */
#include "renderer/svg/quad.h"

#include <algorithm>

namespace vantorell::renderer {

QuadVertices quad_vertices(std::uint32_t content_width, std::uint32_t content_height,
                           std::uint32_t window_width, std::uint32_t window_height) {
    // Clip space spans 2 units, so the ratio is already the half-width. For example, 200 px of
    // content in a 400 px window gives sx = 0.5, which is pixels 100 to 300. std::max keeps the
    // divisor at least 1.
    const float sx =
        static_cast<float>(content_width) / static_cast<float>(std::max(1u, window_width));
    const float sy =
        static_cast<float>(content_height) / static_cast<float>(std::max(1u, window_height));
    return QuadVertices{{
        {{-sx, -sy, 0.0f}, {0.0f, 1.0f}},
        {{sx, -sy, 0.0f}, {1.0f, 1.0f}},
        {{sx, sy, 0.0f}, {1.0f, 0.0f}},
        {{-sx, sy, 0.0f}, {0.0f, 0.0f}},
    }};
}

QuadVertices pixel_rect_quad(float left, float top, float right, float bottom, float window_width,
                             float window_height) {
    // Pixels map linearly to clip space, and y is flipped. In a window 200 px high, top = 50 gives
    // y_top = 1 - 100/200 = 0.5.
    const float x0 = 2.0f * left / window_width - 1.0f;
    const float x1 = 2.0f * right / window_width - 1.0f;
    const float y_top = 1.0f - 2.0f * top / window_height;
    const float y_bottom = 1.0f - 2.0f * bottom / window_height;
    return QuadVertices{{
        {{x0, y_bottom, 0.0f}, {0.0f, 1.0f}},
        {{x1, y_bottom, 0.0f}, {1.0f, 1.0f}},
        {{x1, y_top, 0.0f}, {1.0f, 0.0f}},
        {{x0, y_top, 0.0f}, {0.0f, 0.0f}},
    }};
}

}  // namespace vantorell::renderer
