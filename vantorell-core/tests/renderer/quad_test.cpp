// The shared quad and the surface choice: plain computations, no GPU.

#include <gtest/gtest.h>

#include <array>

#include "renderer/surface_choice.h"
#include "renderer/svg/quad.h"

namespace vantorell::renderer {
namespace {

// The four corners are expected in this order: (-sx,-sy), (sx,-sy), (sx,sy), (-sx,sy), all at z 0.
// The texture v runs against y: the vertices at -sy get v = 1 and those at +sy get v = 0. The u
// coordinate follows x from 0 to 1.
void expect_quad(const QuadVertices& quad, float sx, float sy) {
    const std::array<std::array<float, 5>, 4> expected = {{
        {-sx, -sy, 0, 0, 1},
        {sx, -sy, 0, 1, 1},
        {sx, sy, 0, 1, 0},
        {-sx, sy, 0, 0, 0},
    }};
    // Each of the five components is compared on its own, and a failure names the vertex by index.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].position[0], expected[i][0]) << "vertex " << i;
        EXPECT_FLOAT_EQ(quad[i].position[1], expected[i][1]) << "vertex " << i;
        EXPECT_FLOAT_EQ(quad[i].position[2], expected[i][2]) << "vertex " << i;
        EXPECT_FLOAT_EQ(quad[i].tex_coords[0], expected[i][3]) << "vertex " << i;
        EXPECT_FLOAT_EQ(quad[i].tex_coords[1], expected[i][4]) << "vertex " << i;
    }
}

TEST(QuadVerticesTest, ContentOfTheWindowSizeIsTheFullWindowQuad) {
    // When the content matches the window, both scales are 1 and the quad spans -1..1 on each
    // axis.
    expect_quad(quad_vertices(800, 600, 800, 600), 1.0f, 1.0f);
}

TEST(QuadVerticesTest, ContentIsCentredAtItsShareOfTheWindow) {
    // Each axis scales by content over window. 720/800 = 0.9 and 540/600 = 0.9 give a centred quad
    // at 0.9. 400/800 = 0.5 and 600/600 = 1 narrow only the width.
    expect_quad(quad_vertices(720, 540, 800, 600), 0.9f, 0.9f);
    expect_quad(quad_vertices(400, 600, 800, 600), 0.5f, 1.0f);
}

TEST(QuadVerticesTest, AWindowSideOfZeroCountsAsOne) {
    // A zero window side is divided as 1, so content 3x2 gives scales 3 and 2, reaching beyond
    // clip space rather than dividing by zero.
    expect_quad(quad_vertices(3, 2, 0, 0), 3.0f, 2.0f);
    // Zero content gives scale 0 whatever the window: 0/1 on x and 0/4 on y.
    expect_quad(quad_vertices(0, 0, 0, 4), 0.0f, 0.0f);
}

// Indices 0,1,2 and 0,2,3 split the quad along the diagonal from vertex 0 to vertex 2.
TEST(QuadVerticesTest, IndicesMakeTwoCounterClockwiseTriangles) {
    EXPECT_EQ(QUAD_INDICES, (std::array<std::uint16_t, 6>{0, 1, 2, 0, 2, 3}));
    const QuadVertices quad = quad_vertices(1, 1, 1, 1);
    for (std::size_t t = 0; t < 2; ++t) {
        const auto& a = quad[QUAD_INDICES[t * 3]].position;
        const auto& b = quad[QUAD_INDICES[t * 3 + 1]].position;
        const auto& c = quad[QUAD_INDICES[t * 3 + 2]].position;
        // This is the z of (b - a) x (c - a), which is positive when a, b, c turn
        // counter-clockwise with y up. For triangle 0 on the unit quad, a (-1,-1), b (1,-1) and c
        // (1,1) give 2 * 2 - 0 * 2 = 4.
        const float cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        EXPECT_GT(cross, 0.0f) << "triangle " << t;
    }
}

TEST(SurfaceChoiceTest, PrefersTheFirstFormatThatIsNotSrgb) {
    const std::array formats = {WGPUTextureFormat_BGRA8UnormSrgb, WGPUTextureFormat_BGRA8Unorm,
                                WGPUTextureFormat_RGBA8Unorm};
    const std::array present = {WGPUPresentMode_Immediate, WGPUPresentMode_Fifo};
    const std::array alpha = {WGPUCompositeAlphaMode_Opaque, WGPUCompositeAlphaMode_Inherit};
    // The sRGB format comes first in the list, yet BGRA8Unorm is expected. For the present mode
    // and alpha mode, the ones listed first, Immediate and Opaque, are expected.
    auto choice = choose_surface(formats, present, alpha);
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice->format, WGPUTextureFormat_BGRA8Unorm);
    EXPECT_EQ(choice->present_mode, WGPUPresentMode_Immediate);
    EXPECT_EQ(choice->alpha_mode, WGPUCompositeAlphaMode_Opaque);
}

TEST(SurfaceChoiceTest, OnlySrgbFormatsGiveTheFirstOfThem) {
    const std::array formats = {WGPUTextureFormat_RGBA8UnormSrgb, WGPUTextureFormat_BGRA8UnormSrgb};
    const std::array present = {WGPUPresentMode_Fifo};
    const std::array alpha = {WGPUCompositeAlphaMode_Opaque};
    // With no format outside sRGB, the choice falls back to the first format offered.
    auto choice = choose_surface(formats, present, alpha);
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice->format, WGPUTextureFormat_RGBA8UnormSrgb);
}

TEST(SurfaceChoiceTest, AnEmptyListIsAnErrorNotARead) {
    const std::array formats = {WGPUTextureFormat_BGRA8Unorm};
    const std::array present = {WGPUPresentMode_Fifo};
    const std::array alpha = {WGPUCompositeAlphaMode_Opaque};
    const std::span<const WGPUTextureFormat> no_formats;
    const std::span<const WGPUPresentMode> no_present;
    const std::span<const WGPUCompositeAlphaMode> no_alpha;
    // Each empty list yields its own error rather than a read of element 0 of an empty span.
    EXPECT_EQ(choose_surface(no_formats, present, alpha).error(), "the surface offers no texture format");
    EXPECT_EQ(choose_surface(formats, no_present, alpha).error(), "the surface offers no present mode");
    EXPECT_EQ(choose_surface(formats, present, no_alpha).error(), "the surface offers no alpha mode");
}

// The graphics interface configures only opaque surfaces: a window whose visual has alpha bits
// offers premultiplied and inherited alpha on Mesa's drivers, and nothing could be shown.
TEST(SurfaceChoiceTest, ASurfaceThatCannotBeOpaqueIsAnError) {
    const std::array formats = {WGPUTextureFormat_BGRA8Unorm};
    const std::array present = {WGPUPresentMode_Fifo};
    const std::array with_alpha = {WGPUCompositeAlphaMode_Premultiplied,
                                   WGPUCompositeAlphaMode_Inherit};
    // Only premultiplied and inherited alpha are offered here, so creation fails instead of
    // configuring a surface that shows nothing.
    EXPECT_EQ(choose_surface(formats, present, with_alpha).error(), "the surface cannot be opaque");
    const std::array opaque_later = {WGPUCompositeAlphaMode_Inherit, WGPUCompositeAlphaMode_Opaque};
    // When Opaque is among the offered modes, the choice is accepted, and the expected mode is
    // Inherit, which is listed first.
    auto choice = choose_surface(formats, present, opaque_later);
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice->alpha_mode, WGPUCompositeAlphaMode_Inherit);
}

}  // namespace
}  // namespace vantorell::renderer
