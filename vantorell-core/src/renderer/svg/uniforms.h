#pragma once

// The uniform blocks of the shaders, byte for byte as WGSL lays them out.

#include <array>

namespace vantorell::renderer {

// Group 1 of the Dynamic Pipeline: the turn of a part.
struct TransformUniform {
    // Column-major 4 x 4; the shader reads only the upper-left 2 x 2 of the first two columns.
    std::array<float, 16> matrix{};
    // x, y: the pivot in texture coordinates; z: the texture's width / height; w unused.
    std::array<float, 4> pivot{};
};
static_assert(sizeof(TransformUniform) == 80);

// Group 1 of the Fade Pipeline: two glyph rectangles (x, y of the top-left corner, width,
// height, in window pixels from the window's top-left) and how far the change has come.
struct FadeUniform {
    std::array<float, 4> from_rect{};
    std::array<float, 4> to_rect{};
    float progress = 0.0f;
    std::array<float, 3> padding{};
};
static_assert(sizeof(FadeUniform) == 48);

// The crossfade's opacity: four equal floats.
struct CrossfadeOpacityUniform {
    std::array<float, 4> opacity{};
    static CrossfadeOpacityUniform of(float value) { return {{value, value, value, value}}; }
};
static_assert(sizeof(CrossfadeOpacityUniform) == 16);

}  // namespace vantorell::renderer
