// PNG decoding and drawing onto existing pixmaps. No text here: only font_database_test may
// lay out text in this binary.

#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "svg/pixmap_drawing.h"
#include "svg/png.h"
#include "svg/tree_drawing.h"

namespace vantorell::svg {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Indexes as if each row were exactly width times 4 bytes long. For example, (6, 5) in a 12-wide
// pixmap is byte (5 * 12 + 6) * 4 = 264.
Rgba pixel(const Pixmap& pixmap, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * pixmap.width() + x) * 4;
    const auto d = pixmap.data();
    return {d[i], d[i + 1], d[i + 2], d[i + 3]};
}

// Write callback for cairo's PNG stream: it appends each chunk to the vector passed as the closure
// and never reports an error.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A 2 x 1 PNG; cairo stores the premultiplied words it is given as straight alpha.
std::vector<std::uint8_t> png_of(cairo_format_t format, std::uint32_t left, std::uint32_t right) {
    // In a cairo image word, alpha sits in the top byte and red, green and blue follow below it.
    cairo_surface_t* surface = cairo_image_surface_create(format, 2, 1);
    auto* words = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    words[0] = left;
    words[1] = right;
    // Tells cairo that its pixel memory was written directly, so the PNG writer reads the new
    // words.
    cairo_surface_mark_dirty(surface);
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(surface, append, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

TEST(DecodePng, StraightAlphaBecomesPremultipliedRgba) {
    // Straight (255, 0, 0, 128) and opaque blue in the file.
    const auto bytes = png_of(CAIRO_FORMAT_ARGB32, 0x80800000u, 0xFF0000FFu);
    const auto decoded = decode_png(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ(decoded->width(), 2u);
    ASSERT_EQ(decoded->height(), 1u);
    // The word 0x80800000 is alpha 128 with red premultiplied to 128. In the file it is red 255 at
    // alpha 128, and decoding premultiplies it back to (128, 0, 0, 128).
    EXPECT_EQ(pixel(*decoded, 0, 0), (Rgba{128, 0, 0, 128}));
    EXPECT_EQ(pixel(*decoded, 1, 0), (Rgba{0, 0, 255, 255}));
}

TEST(DecodePng, ImageWithoutAlphaIsOpaque) {
    // In RGB24 the top byte is ignored, so the decoded alpha must be 255.
    const auto decoded = decode_png(png_of(CAIRO_FORMAT_RGB24, 0x00102030u, 0x00FFFFFFu));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(pixel(*decoded, 0, 0), (Rgba{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(pixel(*decoded, 1, 0), (Rgba{255, 255, 255, 255}));
}

TEST(DecodePng, BrokenBytesGiveTheDecodersError) {
    auto bytes = png_of(CAIRO_FORMAT_ARGB32, 0, 0);
    // The inputs are empty bytes, bytes that are not a PNG, and a real PNG cut off after 30 bytes.
    // The test only requires that some error message comes back.
    const std::vector<std::vector<std::uint8_t>> broken = {
        {}, {'n', 'o', 't', ' ', 'p', 'n', 'g'}, {bytes.begin(), bytes.begin() + 30}};
    for (const auto& input : broken) {
        const auto decoded = decode_png(input);
        ASSERT_FALSE(decoded.ok());
        EXPECT_FALSE(decoded.error().empty());
    }
}

// Assumes Pixmap::create succeeds for these small sizes.
Pixmap filled(std::uint32_t width, std::uint32_t height, PremultipliedColor color) {
    auto pixmap = Pixmap::create(width, height);
    fill_pixmap(*pixmap, color);
    return std::move(*pixmap);
}

TEST(DrawPixmap, ScaledAndPlacedOverWhatTheTargetShows) {
    const struct {
        PremultipliedColor source;
        Rgba inside;
    } cases[] = {
        {{255, 0, 0, 255}, {255, 0, 0, 255}},  // opaque red covers the ground
        {{0, 128, 0, 128}, {0, 128, 127, 255}},  // half green over blue
    };
    for (const auto& c : cases) {
        Pixmap target = filled(12, 12, {0, 0, 255, 255});
        const Pixmap source = filled(4, 4, c.source);
        // Scaling comes first, then translation: the 4-pixel source becomes 8 pixels wide and
        // covers target pixels 2 to 9 on both axes.
        ASSERT_TRUE(draw_pixmap(target, source,
                                Transform::translate(2, 2) * Transform::scale(2, 2)));
        // Source-over gives green 128, blue 255 * (1 - 128/255) = 127 and alpha 128 + 127 = 255,
        // within 1 for rounding.
        const Rgba inside = pixel(target, 6, 5);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(inside[channel], c.inside[channel], 1) << channel;
        }
        EXPECT_EQ(pixel(target, 0, 0), (Rgba{0, 0, 255, 255}));  // left of and above it
        EXPECT_EQ(pixel(target, 11, 11), (Rgba{0, 0, 255, 255}));  // below and right of it
        EXPECT_EQ(pixel(source, 1, 1), (Rgba{c.source.red, c.source.green, c.source.blue,
                                             c.source.alpha}));  // the source stays as it was
    }
}

TEST(DrawPixmap, TransformWithoutInverseDrawsNothing) {
    Pixmap target = filled(4, 4, {1, 2, 3, 255});
    const Pixmap source = filled(2, 2, {255, 255, 255, 255});
    // A zero scale has no inverse, so the call returns false and the target keeps its fill.
    EXPECT_FALSE(draw_pixmap(target, source, Transform::scale(0, 1)));
    EXPECT_EQ(pixel(target, 0, 0), (Rgba{1, 2, 3, 255}));
}

constexpr const char* RECTS =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
    "<rect x='4' y='6' width='10' height='8' fill='#ff0000'/>"
    "<rect x='20' y='2' width='4' height='30' fill='#00ff00' opacity='0.5'/></svg>";

// The union of the two rects is x 4 to 24, y 2 to 32. The half-transparent green still counts
// toward it.
TEST(DrawingBounds, CoversEveryShapeOrNothing) {
    const auto tree = parse_svg(RECTS);
    ASSERT_TRUE(tree.ok());
    const auto box = drawing_bounds(*tree);
    ASSERT_TRUE(box.has_value());
    EXPECT_FLOAT_EQ(box->left, 4);
    EXPECT_FLOAT_EQ(box->top, 2);
    EXPECT_FLOAT_EQ(box->right, 24);
    EXPECT_FLOAT_EQ(box->bottom, 32);

    // A drawing with no shapes has no bounds at all, not an empty box.
    const auto empty = parse_svg("<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(drawing_bounds(*empty).has_value());
}

// Under the transform, red spans x 3 to 8 and y 4 to 8, and green spans x 11 to 13 and y 2 to 17.
// Half-opaque green over opaque black gives green near 128 with alpha 255.
TEST(DrawTree, DrawsOverTheGroundUnderTheTransform) {
    const auto tree = parse_svg(RECTS);
    ASSERT_TRUE(tree.ok());
    Pixmap target = filled(40, 40, {0, 0, 0, 255});
    ASSERT_TRUE(draw_tree(target, *tree, Transform::translate(1, 1) * Transform::scale(0.5f, 0.5f))
                    .ok());
    EXPECT_EQ(pixel(target, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(target, 4, 5), (Rgba{255, 0, 0, 255}));  // (6, 8) halved, moved by 1
    EXPECT_EQ(pixel(target, 10, 5), (Rgba{0, 0, 0, 255}));   // right of the red rect
    const Rgba green = pixel(target, 11, 10);
    EXPECT_NEAR(green[1], 128, 2);
    EXPECT_EQ(green[3], 255);
}

TEST(DrawTree, TransformWithoutInverseFails) {
    const auto tree = parse_svg(RECTS);
    ASSERT_TRUE(tree.ok());
    Pixmap target = filled(4, 4, {9, 9, 9, 255});
    // The call fails and must leave the target's pixels untouched.
    EXPECT_FALSE(draw_tree(target, *tree, Transform::scale(1, 0)).ok());
    EXPECT_EQ(pixel(target, 0, 0), (Rgba{9, 9, 9, 255}));
}

}  // namespace
}  // namespace vantorell::svg
