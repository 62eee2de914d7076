#include "renderer/svg/quad.h"

#include <algorithm>

namespace vantorell::renderer {

QuadVertices quad_vertices(std::uint32_t content_width, std::uint32_t content_height, std::uint32_t window_width,
                           std::uint32_t window_height) {
    const float sx = static_cast<float>(content_width) / static_cast<float>(std::max(1u, window_width));
    const float sy = static_cast<float>(content_height) / static_cast<float>(std::max(1u, window_height));
    return QuadVertices{{
        {{-sx, -sy, 0.0f}, {0.0f, 1.0f}},
        {{sx, -sy, 0.0f}, {1.0f, 1.0f}},
        {{sx, sy, 0.0f}, {1.0f, 0.0f}},
        {{-sx, sy, 0.0f}, {0.0f, 0.0f}},
    }};
}

}  // namespace vantorell::renderer
