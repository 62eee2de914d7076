// The badge: where it goes for a window, and that it draws only inside its rectangle.

#include "element_fixture.h"
#include "renderer/svg/element/badge_renderer.h"
#include "svg/png.h"

namespace vantorell::renderer {
namespace {

using testing::ElementTest;
using testing::FacePass;

TEST(BadgePlacement, CentredInTheStripBelowTheClockBox) {
    struct Case {
        const char* name;
        std::uint32_t window_width, window_height, clock_height;
        BadgePlacement expected;
    };
    // Each case uses an 804 x 112 image, the size the badge image test below expects. In the first
    // case the badge is 21 high, so it is round(21 * 804 / 112) = 151 wide. Its x is (1920 - 151)
    // / 2 = 884.5, which rounds to 885. The clock box spans 54 to 1026, so the strip below it is
    // centred at 1053, and the top is 1053 - 10.5, which rounds to 1043.
    const Case cases[] = {
        {"1920 x 1080 at 0.9", 1920, 1080, 972, {885, 1043, 151, 21}},
        {"1920 x 1080 at 1.0: half below the edge", 1920, 1080, 1080, {885, 1070, 151, 21}},
        {"a 152 x 112 preview", 152, 112, 101, {69, 108, 14, 2}},
        {"portrait 1080 x 1920", 1080, 1920, 1728, {465, 1862, 151, 21}},
        {"a clock box taller than the window", 1920, 1080, 2000, {885, 1070, 151, 21}},
        {"a small side below 27 pixels", 200, 20, 18, {97, 19, 7, 1}},
        {"a window of one pixel", 1, 1, 1, {-3, 1, 7, 1}},
    };
    // When the clock box is as tall as the window or taller, the strip has no room and the badge
    // is centred on the bottom edge: 1080 - 10.5 rounds to 1070. The one-pixel window shows that x
    // goes negative when the badge is wider than the window.
    for (const Case& c : cases) {
        EXPECT_EQ(place_badge(c.window_width, c.window_height, c.clock_height, 804, 112),
                  c.expected)
            << c.name;
    }
    // A badge image far wider than high still gets a width of at least 1.
    EXPECT_EQ(place_badge(100, 100, 90, 1, 1000).width, 1u);
}

TEST(BadgeImage, IsTheProgramsNameInWhiteOnTransparent) {
    auto image = svg::decode_png(BADGE_PNG);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width(), 804u);
    EXPECT_EQ(image->height(), 112u);
    const auto data = image->data();
    std::size_t opaque = 0;
    // Each pixel is four bytes (red, green, blue, alpha), so i moves one pixel per step.
    for (std::size_t i = 0; i < data.size(); i += 4) {
        // Premultiplied white: every colour channel equals the alpha.
        ASSERT_EQ(data[i], data[i + 3]);
        ASSERT_EQ(data[i + 1], data[i + 3]);
        ASSERT_EQ(data[i + 2], data[i + 3]);
        if (data[i + 3] == 255) ++opaque;
    }
    // More than a tenth of the pixels must be fully opaque, so an image that decodes but holds no
    // visible name fails here.
    EXPECT_GT(opaque, data.size() / 4 / 10);
    EXPECT_EQ(data[3], 0);  // the corner is ground
}

class BadgeTest : public ElementTest {};

TEST_F(BadgeTest, DrawsOnlyInsideItsRectangle) {
    // Clock box 576 x 432 in a 640 x 480 window: badge 9 px high, 65 wide at (288, 464).
    const FacePass pass = face(testing::svg_open(100, 100) + "</svg>", 640, 480, 0.9f);
    BadgeRenderer badge;
    ASSERT_TRUE(badge.prepare(*context(pass)).ok());
    ASSERT_TRUE(badge.texture().has_value());
    EXPECT_EQ(wgpuTextureGetWidth(badge.texture()->texture.get()), 65u);
    EXPECT_EQ(wgpuTextureGetHeight(badge.texture()->texture.get()), 9u);
    const testing::Pixels pixels = draw_frame(pass, {&badge});
    std::size_t inside = 0;
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            // The bounds are 288 + 65 across and 464 + 9 down, which is the texture size checked
            // above.
            const bool in_rect = x >= 288 && x < 353 && y >= 464 && y < 473;
            const auto colour = pixels.at(x, y);
            if (!in_rect) {
                // The frame is cleared to transparent black, so any alpha outside the rectangle
                // means the badge drew beyond it.
                ASSERT_EQ(colour[3], 0) << x << ", " << y;
            } else if (colour[3] > 0) {
                ++inside;
                // Red equal to alpha is premultiplied white, as in the source image.
                EXPECT_EQ(colour[0], colour[3]);
            }
        }
    }
    // In integer division 65 * 9 / 8 is 73, so at least an eighth of the rectangle must be
    // covered, and a blank or mostly clipped badge fails.
    EXPECT_GT(inside, 65u * 9u / 8u);
    // The badge does not animate: it asks for no continuous redraw and uses the static pipeline.
    EXPECT_FALSE(badge.needs_continuous_redraw());
    EXPECT_EQ(badge.pipeline_index(), PipelineKind::Static);
}

TEST_F(BadgeTest, ABadgeThatDoesNotDecodeFailsAndKeepsWhatItHad) {
    const FacePass pass = face(testing::svg_open(100, 100) + "</svg>", 640, 480, 0.9f);
    // These bytes open like a PNG signature but stop short of an image, so decoding fails.
    const std::uint8_t garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    BadgeRenderer broken(garbage);
    const auto prepared = broken.prepare(*context(pass));
    ASSERT_FALSE(prepared.ok());
    // rfind from position 0 matches only at the start, which makes this a starts-with check on the
    // prefix.
    EXPECT_EQ(prepared.error().rfind("Badge does not load: ", 0), 0u) << prepared.error();
    EXPECT_FALSE(broken.texture().has_value());
    EXPECT_FALSE(broken.quad().has_value());
    // (300, 468) lies where the badge would go in this window, and the pixel stays cleared.
    EXPECT_EQ(draw_frame(pass, {&broken}).at(300, 468)[3], 0);

    // An empty image fails as well.
    BadgeRenderer empty(std::span<const std::uint8_t>{});
    EXPECT_FALSE(empty.prepare(*context(pass)).ok());
}

TEST_F(BadgeTest, ASecondPassPlacesItAnew) {
    BadgeRenderer badge;
    ASSERT_TRUE(
        badge.prepare(*context(face(testing::svg_open(100, 100) + "</svg>", 640, 480, 0.9f))).ok());
    const QuadVertices before = *badge.quad();
    ASSERT_TRUE(
        badge.prepare(*context(face(testing::svg_open(100, 100) + "</svg>", 1920, 1080, 0.9f)))
            .ok());
    const QuadVertices after = *badge.quad();
    // The quad from the 640 x 480 pass must be replaced, not kept.
    EXPECT_NE(before[0].position, after[0].position);
    // x 885 to 1036, y 1043 to 1064 of 1920 x 1080.
    EXPECT_FLOAT_EQ(after[0].position[0], 2.0f * 885 / 1920 - 1);
    // Pixel rows run downwards and clip space runs upwards, so y is flipped. Vertex 0 takes the
    // left edge and the bottom edge (1043 + 21 = 1064), and vertex 2 takes the right edge and the
    // top edge.
    EXPECT_FLOAT_EQ(after[0].position[1], 1.0f - 2.0f * 1064 / 1080);
    EXPECT_FLOAT_EQ(after[2].position[0], 2.0f * 1036 / 1920 - 1);
    EXPECT_FLOAT_EQ(after[2].position[1], 1.0f - 2.0f * 1043 / 1080);
}

}  // namespace
}  // namespace vantorell::renderer
