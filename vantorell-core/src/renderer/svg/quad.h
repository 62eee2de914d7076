#pragma once

// The vertex layout of every quad the clock draws, and the quad over the content rectangle.

#include <array>
#include <cstdint>

namespace vantorell::renderer {

// 20 bytes, packed: a clip-space position (y up, z always 0) and texture coordinates
// ((0, 0) the texture's top-left corner, (1, 1) its bottom-right).
struct QuadVertex {
    std::array<float, 3> position;
    std::array<float, 2> tex_coords;
};
static_assert(sizeof(QuadVertex) == 20);

using QuadVertices = std::array<QuadVertex, 4>;
static_assert(sizeof(QuadVertices) == 80);

// Two counter-clockwise triangles over the vertex order of quad_vertices.
inline constexpr std::array<std::uint16_t, 6> QUAD_INDICES = {0, 1, 2, 0, 2, 3};

// A quad of content_width x content_height pixels centred in a window of
// window_width x window_height (a side of 0 counts as 1), showing the whole texture with
// its first row at the top. Vertex order: bottom-left, bottom-right, top-right, top-left.
QuadVertices quad_vertices(std::uint32_t content_width, std::uint32_t content_height,
                           std::uint32_t window_width, std::uint32_t window_height);

// A quad over the window pixels from (left, top) to (right, bottom), y growing downwards, in a
// window of window_width x window_height pixels, showing the whole texture; same vertex order.
// Parts placed on their own (glyphs, the fade union, the badge) are drawn through it.
QuadVertices pixel_rect_quad(float left, float top, float right, float bottom, float window_width,
                             float window_height);

}  // namespace vantorell::renderer
