#include "svg/rasterize.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "log/capture.h"
#include "log/glib.h"
#include "svg/fit.h"
#include "svg/text_surgery.h"

namespace vantorell::svg {
namespace {

std::string drawing(const std::string& body, const std::string& size = "width='10' height='10'") {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " +
           size + ">" + body + "</svg>";
}

RenderTree parsed(const std::string& svg) {
    auto tree = parse_svg(svg);
    if (!tree.ok()) {
        ADD_FAILURE() << tree.error();
        return std::move(*parse_svg(drawing("")));
    }
    return std::move(*tree);
}

std::array<std::uint8_t, 4> pixel(const Pixmap& pixmap, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = pixmap.data().data() + y * pixmap.stride() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The box of the group, to a tolerance in drawing units.
void expect_box(const RenderTree& tree, const char* id, const BoundingBox& expected,
                float tolerance) {
    const auto box = tree.bounding_box(id);
    ASSERT_TRUE(box.has_value()) << id;
    EXPECT_NEAR(box->left, expected.left, tolerance) << id;
    EXPECT_NEAR(box->top, expected.top, tolerance) << id;
    EXPECT_NEAR(box->right, expected.right, tolerance) << id;
    EXPECT_NEAR(box->bottom, expected.bottom, tolerance) << id;
}

struct BoxCase {
    const char* id;
    BoundingBox box;
    float tolerance;
};

bool transparent(const Pixmap& pixmap) {
    for (std::uint8_t byte : pixmap.data()) {
        if (byte != 0) return false;
    }
    return true;
}

TEST(FitDrawing, SizesAndScale) {
    struct Case {
        float width, height;
        std::uint32_t box_width, box_height;
        std::uint32_t out_width, out_height;
    };
    const Case cases[] = {
        {360, 360, 1080, 720, 720, 720},
        {360, 360, 500, 1000, 499, 499},  // 500/360*360 is just below 500 in float
        {360, 180, 100, 100, 100, 50},
        {1000000, 1, 100, 100, 100, 1},   // a sliver still gets one row
        {1, 1000000, 100, 100, 1, 100},
        {10, 10, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const Fit fit = fit_drawing(c.width, c.height, c.box_width, c.box_height);
        EXPECT_EQ(fit.width, c.out_width) << c.width << "x" << c.height;
        EXPECT_EQ(fit.height, c.out_height) << c.width << "x" << c.height;
    }
    EXPECT_FLOAT_EQ(fit_drawing(360, 360, 1080, 720).scale, 2.0f);
    EXPECT_FLOAT_EQ(fit_drawing(NAN, 10, 100, 50).scale, 5.0f);  // a NaN ratio loses
}

TEST(SaturateToU32, Table) {
    EXPECT_EQ(saturate_to_u32(-1.0f), 0u);
    EXPECT_EQ(saturate_to_u32(NAN), 0u);
    EXPECT_EQ(saturate_to_u32(2.9f), 2u);
    EXPECT_EQ(saturate_to_u32(4294967040.0f), 4294967040u);
    EXPECT_EQ(saturate_to_u32(5e9f), 4294967295u);
    EXPECT_EQ(saturate_to_u32(INFINITY), 4294967295u);
}

TEST(ParseSvg, DrawingSize) {
    struct Case {
        const char* name;
        std::string size;
        float width, height;
    };
    const std::vector<Case> cases = {
        {"width and height", "width='360' height='200'", 360, 200},
        {"viewBox only", "viewBox='-180 -180 360 240'", 360, 240},
        {"nothing", "", 100, 100},
        {"one side missing", "width='50' viewBox='0 0 20 40'", 50, 40},
        {"percentages of the viewBox", "width='50%' height='100%' viewBox='0 0 20 40'", 10, 40},
        {"percentage without viewBox", "width='50%' height='10'", 50, 10},
        {"absolute units at 96 dpi", "width='1in' height='72pt'", 96, 96},
        {"millimetres", "width='25.4mm' height='2.54cm'", 96, 96},
        // Values the SVG library refuses count as missing.
        {"negative width", "width='-5' height='10'", 100, 10},
        {"width beyond float", "width='1e39' height='10'", 100, 10},
    };
    for (const Case& c : cases) {
        const auto tree = parse_svg(drawing("", c.size));
        ASSERT_TRUE(tree.ok()) << c.name << ": " << tree.error();
        EXPECT_FLOAT_EQ(tree->width(), c.width) << c.name;
        EXPECT_FLOAT_EQ(tree->height(), c.height) << c.name;
    }
}

TEST(ParseSvg, RefusesBrokenAndDegenerateDrawings) {
    const std::vector<std::string> texts = {
        "",
        "not xml",
        "<g xmlns='http://www.w3.org/2000/svg'/>",
        "<vantorell><option name='a' value='1'/></vantorell>",
        "<svg xmlns='http://www.w3.org/2000/svg'><g></svg>",
        drawing("", "width='0' height='10'"),
        drawing("", "viewBox='0 0 0 10'"),
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(parse_svg(text).ok()) << text;
        EXPECT_FALSE(parse_svg_without_fonts(text).ok()) << text;
    }
    const auto result = rasterize_svg("<svg", 10, 10);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with("Failed to parse SVG: ")) << result.error();
}

TEST(RasterizeSvg, PremultipliedRgbaAtTheFitScale) {
    const std::string svg = drawing(
        "<rect width='5' height='5' fill='#ff8000'/>"
        "<rect x='5' width='5' height='5' fill='#0000ff' fill-opacity='0.5'/>");
    const auto pixmap = rasterize_svg(svg, 40, 20);
    ASSERT_TRUE(pixmap.ok()) << pixmap.error();
    EXPECT_EQ(pixmap->width(), 20u);
    EXPECT_EQ(pixmap->height(), 20u);
    EXPECT_EQ(pixel(*pixmap, 2, 2), (std::array<std::uint8_t, 4>{255, 128, 0, 255}));
    EXPECT_EQ(pixel(*pixmap, 15, 5), (std::array<std::uint8_t, 4>{0, 0, 128, 128}));
    EXPECT_EQ(pixel(*pixmap, 5, 15), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(RasterizeSvg, MapsTheViewBox) {
    const std::string svg = drawing("<rect x='-5' y='-5' width='5' height='5' fill='#fff'/>",
                                    "width='10' height='10' viewBox='-5 -5 10 10'");
    const auto pixmap = rasterize_svg(svg, 10, 10);
    ASSERT_TRUE(pixmap.ok());
    EXPECT_EQ(pixel(*pixmap, 2, 2)[3], 255);
    EXPECT_EQ(pixel(*pixmap, 7, 7)[3], 0);
}

TEST(RasterizeSvg, SliverAndOversizedImages) {
    const auto sliver = rasterize_svg(drawing("<rect width='1000' height='1' fill='#fff'/>",
                                              "width='1000' height='1'"), 100, 100);
    ASSERT_TRUE(sliver.ok());
    EXPECT_EQ(sliver->width(), 100u);
    EXPECT_EQ(sliver->height(), 1u);

    const auto empty_box = rasterize_svg(drawing("<rect width='10' height='10'/>"), 0, 0);
    ASSERT_TRUE(empty_box.ok());
    EXPECT_EQ(empty_box->width(), 1u);
    EXPECT_EQ(empty_box->height(), 1u);

    const auto huge = rasterize_svg(drawing(""), 40000, 40000);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error(), "Failed to create pixmap");
}

TEST(RasterizeSvg, TextElementsDrawNothingWithoutFonts) {
    // No "<text" in the text: parsed without the font database.
    const std::string svg = drawing(
        "<s:text xmlns:s='http://www.w3.org/2000/svg' y='9' font-size='10'>MW</s:text>");
    const auto pixmap = rasterize_svg(svg, 10, 10);
    ASSERT_TRUE(pixmap.ok());
    EXPECT_TRUE(transparent(*pixmap));
}

TEST(RasterizeSvg, EmbeddedImagesDrawButFilesAreNeverRead) {
    // 10 x 10 red pixels as a PNG.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAoAAAAKCAIAAAACUFjqAAAAEklEQVR4nGP4z8CAB+GTG8HSALfKY52fTcuYAAAAAElFTkSuQmCC";
    const auto embedded = rasterize_svg(
        drawing("<image width='10' height='10' href='data:image/png;base64," + png + "'/>"), 10, 10);
    ASSERT_TRUE(embedded.ok());
    EXPECT_EQ(pixel(*embedded, 5, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    const std::string file = std::string(VANTORELL_TEST_DATA) + "/red.png";
    const auto linked = rasterize_svg(
        drawing("<image width='10' height='10' xlink:href='file://" + file + "'/>"
                "<image width='10' height='10' href='" + file + "'/>"),
        10, 10);
    ASSERT_TRUE(linked.ok());
    EXPECT_TRUE(transparent(*linked));
}

const std::string PLACED = drawing(
    "<defs><clipPath id='clip'><rect width='8' height='8'/></clipPath></defs>"
    "<rect id='other' x='6' y='6' width='4' height='4' fill='#0f0'/>"
    "<g transform='translate(1 2) rotate(10)' opacity='0.8' clip-path='url(#clip)'>"
    "<g id='part' transform='scale(1.5)'><rect width='4' height='3' fill='#f00'/></g></g>");

TEST(RasterizeElement, LinesUpWithTheWholeDrawing) {
    const RenderTree tree = parsed(PLACED);
    const auto alone = rasterize_element(tree, "part", 37, 50);
    ASSERT_TRUE(alone.ok()) << alone.error();
    const auto without_other = remove_elements(PLACED, std::vector<std::string>{"other"});
    const auto whole = rasterize_svg(*without_other, 37, 50);
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(alone->width(), whole->width());
    ASSERT_EQ(alone->height(), whole->height());
    EXPECT_EQ(alone->width(), 37u);
    EXPECT_TRUE(std::equal(alone->data().begin(), alone->data().end(), whole->data().begin()));
    EXPECT_FALSE(transparent(*alone));
}

// The SVG library draws no layer under a masked document element: the group is then drawn
// through the re-rooted drawing without that mask, and lines up with the whole drawing as
// before where the mask hides nothing; so it is where a style sheet may give that mask.
TEST(RasterizeElement, UnderAMaskedDocumentElementItIsDrawnAndLinesUp) {
    const std::string body =
        "<defs><mask id='all'><rect width='10' height='10' fill='#fff'/></mask>"
        "<clipPath id='clip'><rect width='8' height='8'/></clipPath></defs>"
        "<g transform='translate(1 2) rotate(10)' opacity='0.8' clip-path='url(#clip)'>"
        "<g id='part' transform='scale(1.5)'><rect width='4' height='3' fill='#f00'/></g></g>";
    const std::string size = "width='10' height='10'";
    for (const std::string& svg : {drawing(body, size + " mask='url(#all)'"),
                                   drawing("<style>.m { mask: url(#all) }</style>" + body, size)}) {
        const RenderTree tree = parsed(svg);
        const auto alone = rasterize_element(tree, "part", 37, 50);
        ASSERT_TRUE(alone.ok()) << alone.error();
        const auto whole = rasterize_svg(svg, 37, 50);
        ASSERT_TRUE(whole.ok());
        ASSERT_EQ(alone->data().size(), whole->data().size());
        EXPECT_TRUE(std::equal(alone->data().begin(), alone->data().end(), whole->data().begin()))
            << svg;
        EXPECT_FALSE(transparent(*alone)) << svg;
    }
}

TEST(RasterizeElement, Errors) {
    const RenderTree tree = parsed(drawing(
        "<defs><g id='defined'><rect width='2' height='2'/></g></defs>"
        "<rect id='path' width='2' height='2'/>"
        "<image id='image' width='2' height='2'/>"
        "<s:text xmlns:s='http://www.w3.org/2000/svg' id='text'>1</s:text>"
        "<g id='hidden' display='none'><rect width='2' height='2'/></g>"
        "<g id='empty'/>"
        "<g id='invisible'><rect width='2' height='2' fill='none'/></g>"
        "<g id='transparent' opacity='0'><rect width='2' height='2'/></g>"
        "<metadata><vantorell><g id='meta'><rect width='2' height='2'/></g></vantorell></metadata>"));
    struct Case {
        std::string id;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"missing", "Element 'missing' not found in SVG"},
        {"", "Element '' not found in SVG"},
        {"meta", "Element 'meta' not found in SVG"},
        {"path", "Element 'path' must be a group <g>"},
        {"image", "Element 'image' must be a group <g>"},
        {"text", "Element 'text' must be a group <g>"},
        {"hidden", "Element 'hidden' has no visible area"},
        {"empty", "Element 'empty' has no visible area"},
        {"defined", "Element 'defined' has no visible area"},
        {"invisible", "Element 'invisible' has no visible area"},
        {"transparent", "Element 'transparent' has no visible area"},
    };
    for (const Case& c : cases) {
        const auto element = rasterize_element(tree, c.id, 10, 10);
        ASSERT_FALSE(element.ok()) << c.id;
        EXPECT_EQ(element.error(), c.error);
        const auto glyph = rasterize_glyph(tree, c.id, 1.0f);
        ASSERT_FALSE(glyph.ok()) << c.id;
        EXPECT_EQ(glyph.error(), c.error);
    }
}

TEST(RasterizeElement, GroupsAreThoseTheSvgLibraryDraws) {
    // Elements without a namespace are drawn as SVG; those of another namespace are not.
    const RenderTree tree = parsed(
        "<svg width='10' height='10'><g id='bare'><rect width='10' height='10' fill='#fff'/></g>"
        "<x:g xmlns:x='urn:x' id='foreign'><rect width='10' height='10'/></x:g></svg>");
    const auto bare = rasterize_element(tree, "bare", 10, 10);
    ASSERT_TRUE(bare.ok()) << bare.error();
    EXPECT_EQ(pixel(*bare, 5, 5), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    const auto foreign = rasterize_element(tree, "foreign", 10, 10);
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error(), "Element 'foreign' must be a group <g>");
}

TEST(RasterizeElement, MetadataDoesNotCaptureTheDrawingsIds) {
    const RenderTree tree = parsed(drawing(
        "<metadata><vantorell><rotate id='hand' value='1'/></vantorell></metadata>"
        "<g id='hand'><rect width='10' height='10' fill='#fff'/></g>"));
    const auto pixmap = rasterize_element(tree, "hand", 10, 10);
    ASSERT_TRUE(pixmap.ok()) << pixmap.error();
    EXPECT_EQ(pixel(*pixmap, 5, 5), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST(BoundingBox, ShapesAnEntityWritesBesideTextAndMetadataStay) {
    const std::string svg =
        "<!DOCTYPE svg [ <!ENTITY parts \"<text>1</text><vantorell><rotate id='dot' "
        "value='0'/></vantorell><rect id='dot' x='2' y='2' width='4' height='4'/>\"> ]>" +
        drawing("&parts;");
    for (auto parse : {&parse_svg, &parse_svg_without_fonts}) {
        const auto tree = parse(svg);
        ASSERT_TRUE(tree.ok()) << tree.error();
        expect_box(*tree, "dot", {2, 2, 6, 6}, 0.01f);
    }
}

TEST(BoundingBox, TightForRotatedClippedAndStrokedGroups) {
    const RenderTree tree = parsed(drawing(
        "<defs><clipPath id='c'><rect width='50' height='50'/></clipPath></defs>"
        "<g id='rotated' transform='rotate(45 100 100)'><rect x='50' y='95' width='100' "
        "height='10'/></g>"
        "<g id='clipped' clip-path='url(#c)'><circle cx='50' cy='50' r='40'/></g>"
        "<g id='stroked'><rect x='10' y='10' width='20' height='20' fill='none' stroke='#000' "
        "stroke-width='4'/></g>"
        "<g transform='translate(100 0)'><g id='moved'><rect width='10.25' height='5'/></g></g>"
        "<g id='beyond'><rect x='-50' y='-20' width='300' height='260'/></g>"
        "<g id='off_canvas'><rect x='250' y='10' width='20' height='30'/></g>",
        "width='200' height='200'"));
    struct Case {
        const char* id;
        BoundingBox box;
    };
    const float half_diagonal = 110.0f / std::sqrt(2.0f) / 2.0f;
    const Case cases[] = {
        {"rotated", {100 - half_diagonal, 100 - half_diagonal, 100 + half_diagonal,
                     100 + half_diagonal}},
        {"clipped", {10, 10, 50, 50}},
        {"stroked", {8, 8, 32, 32}},
        {"moved", {100, 0, 110.25f, 5}},
        {"beyond", {-50, -20, 250, 240}},  // larger than the drawing on every side
        {"off_canvas", {250, 10, 270, 40}},
    };
    for (const Case& c : cases) expect_box(tree, c.id, c.box, 0.01f);
    EXPECT_FALSE(tree.bounding_box("c").has_value());
    EXPECT_FALSE(tree.bounding_box("nothing").has_value());
}

TEST(BoundingBox, GroupsComposedThroughImages) {
    // Opacity, masks and filters make the SVG library compose the group through an image of
    // the viewport; the box is still the group's own, to a fraction of a unit.
    const RenderTree tree = parsed(drawing(
        "<defs><filter id='blur'><feGaussianBlur stdDeviation='3'/></filter>"
        "<mask id='m'><rect width='100' height='100' fill='#fff'/></mask></defs>"
        "<g id='faded' opacity='0.5'><rect x='10' y='10' width='50' height='50'/></g>"
        "<g opacity='0.5'><g id='inside'><rect x='20' y='120' width='30' height='10'/></g></g>"
        "<g id='blurred' filter='url(#blur)'><rect x='100' y='100' width='50' height='50'/></g>"
        "<g id='masked' mask='url(#m)'><rect x='50' y='50' width='100' height='100'/></g>"
        "<g id='cover'><rect width='200' height='200' fill='#fff'/></g>",
        "width='200' height='200'"));
    const BoxCase cases[] = {
        {"faded", {10, 10, 60, 60}, 0.3f},
        {"inside", {20, 120, 50, 130}, 0.3f},
        {"blurred", {91, 91, 159, 159}, 5.0f},  // the blur spreads the square
        {"masked", {50, 50, 100, 100}, 0.3f},
        {"cover", {0, 0, 200, 200}, 0.3f},
    };
    for (const BoxCase& c : cases) expect_box(tree, c.id, c.box, c.tolerance);
    const auto glyph = rasterize_glyph(tree, "faded", 1.0f);
    ASSERT_TRUE(glyph.ok()) << glyph.error();
    EXPECT_LE(glyph->pixmap.width(), 51u);
    EXPECT_NEAR(glyph->ink_min.x, 10, 0.5);
    EXPECT_NEAR(glyph->ink_max.x, 60, 0.5);
}

TEST(BoundingBox, MasksAndFiltersOfSmallDrawingsAreMeasuredCheaply) {
    // The SVG library makes the images of masks and filters as large as the viewport at the
    // scale it draws at, also inside patterns and shapes used: measured at the fine scale, a
    // drawing 100 units wide took gigabytes and up to a minute (a masked group came out empty).
    const RenderTree tree = parsed(drawing(
        "<defs><filter id='blur'><feGaussianBlur stdDeviation='1'/></filter>"
        "<mask id='m'><rect width='100' height='100' fill='#fff'/></mask>"
        "<rect id='shape' filter='url(#blur)' x='40' y='40' width='20' height='20'/>"
        "<pattern id='dots' width='10' height='10' patternUnits='userSpaceOnUse'>"
        "<circle cx='5' cy='5' r='3' fill='#f00' filter='url(#blur)'/></pattern></defs>"
        "<style>.soft { filter: url(#blur) }</style>"
        "<g id='masked' mask='url(#m)'><rect x='10' y='10' width='30' height='20'/></g>"
        "<g id='blurred' style='filter:url(#blur)'><rect x='50' y='10' width='30' height='20'/></g>"
        "<g id='used'><use href='#shape'/></g>"
        "<g id='styled' class='soft'><rect x='10' y='60' width='30' height='20'/></g>"
        "<g id='plain'><rect x='150.25' y='60' width='30' height='20'/></g>"
        "<g id='patterned'><rect x='50' y='60' width='30' height='20' fill='url(#dots)'/></g>",
        "width='100' height='100'"));
    const BoxCase cases[] = {
        {"masked", {10, 10, 40, 30}, 0.3f},
        {"blurred", {47, 7, 83, 33}, 1.0f},  // spread by the blur to the filter's region
        {"used", {38, 38, 62, 62}, 1.0f},
        {"styled", {7, 57, 43, 83}, 1.0f},
        {"plain", {150.25f, 60, 180.25f, 80}, 0.1f},  // beyond the drawing
        {"patterned", {50, 60, 80, 80}, 0.1f},        // a filter inside the paint
    };
    for (const BoxCase& c : cases) expect_box(tree, c.id, c.box, c.tolerance);
}

// The group's box is the shape's, and its glyph at scale 2 is cut to that box with the
// shape's ink to a pixel.
void expect_measured_whole(const RenderTree& tree, const BoxCase& c) {
    expect_box(tree, c.id, c.box, c.tolerance);
    constexpr float SCALE = 2.0f;
    const auto glyph = rasterize_glyph(tree, c.id, SCALE);
    ASSERT_TRUE(glyph.ok()) << glyph.error();
    const BoundingBox box = *tree.bounding_box(c.id);
    EXPECT_EQ(glyph->origin, (Point{box.left, box.top}));
    EXPECT_EQ(glyph->pixmap.width(), std::uint32_t(std::ceil(box.width() * SCALE)));
    EXPECT_EQ(glyph->pixmap.height(), std::uint32_t(std::ceil(box.height() * SCALE)));
    const float pixel_size = 1.0f / SCALE + c.tolerance;
    EXPECT_NEAR(glyph->ink_min.x, c.box.left, pixel_size);
    EXPECT_NEAR(glyph->ink_min.y, c.box.top, pixel_size);
    EXPECT_NEAR(glyph->ink_max.x, c.box.right, pixel_size);
    EXPECT_NEAR(glyph->ink_max.y, c.box.bottom, pixel_size);
}

// Groups the SVG library composes through images of the viewport lost all they drew beyond
// the drawing: beyond it they had no box, across its edge they were cut there. Each glyph is
// a shape of known extent; the box is the shape's to 1/256 of a unit (filters, measured on a
// coarse image, to a fraction of one), and the ink found at scale 2 is the shape's to a pixel.
TEST(RasterizeGlyph, GroupsComposedThroughImagesAreMeasuredWhole) {
    const RenderTree tree = parsed(drawing(
        "<defs><mask id='from180'><rect x='180' width='300' height='300' fill='#fff'/></mask>"
        "<mask id='from320'><rect x='320' width='100' height='300' fill='#fff'/></mask>"
        "<filter id='flood' filterUnits='userSpaceOnUse' x='-30' y='120' width='50' height='40'>"
        "<feFlood flood-color='#fff'/></filter>"
        "<filter id='flood_below' filterUnits='userSpaceOnUse' x='60' y='210' width='30' "
        "height='15'><feFlood flood-color='#fff'/></filter></defs>"
        "<g id='faded' opacity='0.9'><rect x='250' y='10' width='40' height='50' fill='#fff'/></g>"
        "<g opacity='0.5'><g id='inside'><rect x='20' y='220' width='30' height='10' "
        "fill='#fff'/></g></g>"
        "<g id='half' opacity='0.9'><rect x='180' y='100' width='40' height='20' fill='#fff'/></g>"
        "<g id='masked' mask='url(#from180)'><rect x='170' y='20' width='60' height='60' "
        "fill='#fff'/></g>"
        "<g id='masked_beyond' mask='url(#from320)'><rect x='300' y='20' width='40' height='60' "
        "fill='#fff'/></g>"
        "<g id='flooded' filter='url(#flood)'><rect x='-10' y='130' width='10' height='10'/></g>"
        "<g id='flooded_below' filter='url(#flood_below)'><rect x='70' y='215' width='5' "
        "height='5'/></g>"
        "<g id='rotated' opacity='0.9' transform='rotate(45 300 300)'><rect x='290' y='290' "
        "width='20' height='20' fill='#fff'/></g>"
        "<g id='blended' style='mix-blend-mode:screen'><rect x='210' y='150' width='30' "
        "height='20' fill='#fff'/></g>"
        "<clipPath id='left_half' clipPathUnits='objectBoundingBox'><rect width='0.5' "
        "height='1'/></clipPath>"
        "<g id='clipped' clip-path='url(#left_half)'><rect x='190' y='180' width='40' "
        "height='10' fill='#fff'/></g>",
        "width='200' height='200'"));
    const float half_diagonal = 10.0f * std::sqrt(2.0f);
    const BoxCase cases[] = {
        {"faded", {250, 10, 290, 60}, 0.005f},          // beyond the drawing
        {"inside", {20, 220, 50, 230}, 0.005f},         // under a parent's opacity, beyond
        {"half", {180, 100, 220, 120}, 0.005f},         // across the edge: 40 wide, not 20
        {"masked", {180, 20, 230, 80}, 0.005f},         // across the edge
        {"masked_beyond", {320, 20, 340, 80}, 0.005f},  // beyond
        {"flooded", {-30, 120, 20, 160}, 0.3f},         // across the left edge, far past the shape
        {"flooded_below", {60, 210, 90, 225}, 0.3f},    // beyond
        {"rotated", {300 - half_diagonal, 300 - half_diagonal, 300 + half_diagonal,
                     300 + half_diagonal}, 0.005f},
        {"blended", {210, 150, 240, 170}, 0.005f},  // a blend mode, beyond
        {"clipped", {190, 180, 210, 190}, 0.005f},  // a clip in the box's units, across
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.id);
        expect_measured_whole(tree, c);
    }
    // The images are composed as before: opacity 0.9 of white.
    const auto faded = rasterize_glyph(tree, "faded", 2.0f);
    ASSERT_TRUE(faded.ok());
    EXPECT_EQ(pixel(faded->pixmap, 40, 50), (std::array<std::uint8_t, 4>{230, 230, 230, 230}));

    // A blur spreads the shape within the filter's region, a tenth of its box beyond each side.
    const RenderTree blurred = parsed(drawing(
        "<defs><filter id='blur'><feGaussianBlur stdDeviation='2'/></filter></defs>"
        "<g id='blurred' filter='url(#blur)'><rect x='-20' y='20' width='40' height='60' "
        "fill='#fff'/></g>",
        "width='200' height='200'"));
    const auto box = blurred.bounding_box("blurred");
    ASSERT_TRUE(box.has_value());
    EXPECT_LT(box->left, -21.0f);
    EXPECT_GE(box->left, -24.5f);
    EXPECT_GT(box->right, 21.0f);
    EXPECT_LE(box->right, 24.5f);
    EXPECT_LT(box->top, 19.0f);
    EXPECT_GE(box->top, 13.5f);
    const auto glyph = rasterize_glyph(blurred, "blurred", 2.0f);
    ASSERT_TRUE(glyph.ok()) << glyph.error();
    EXPECT_LT(glyph->ink_min.x, -20.0f);  // the part left of the drawing is there
    EXPECT_GT(glyph->ink_max.x, 20.0f);
}

// The same for faces whose style sheets compose the glyph, as SVG editors that export CSS
// classes write them, whose document element composes, clips or masks the drawing, whose
// document element's style ends unclosed, and whose filters draw far from what they filter.
// Each face also holds a still copy of the glyph's shape inside the drawing, at (60, 40),
// drawn the same way: the glyph shows what that copy shows.
TEST(RasterizeGlyph, GroupsComposedByTheirFacesRulesAndFarFiltersAreMeasuredWhole) {
    const std::string rect = "width='20' height='60' fill='#fff'/>";
    const std::string beyond = "<rect x='250' y='10' " + rect;
    const std::string still = "<rect x='50' y='10' " + rect;
    const std::string defs =
        "<defs><mask id='from180'><rect x='180' width='300' height='300' fill='#fff'/></mask>"
        "<mask id='all'><rect x='-500' y='-500' width='1000' height='1000' fill='#fff'/></mask>"
        "<clipPath id='left_half' clipPathUnits='objectBoundingBox'><rect width='0.5' "
        "height='1'/></clipPath>"
        "<clipPath id='to60'><rect width='60' height='200'/></clipPath>"
        "<mask id='to100'><rect width='100' height='200' fill='#fff'/></mask>"
        // A drop shadow 60 units to the right, merged with what casts it.
        "<filter id='shadow' x='-10%' y='-10%' width='500%' height='120%'>"
        "<feOffset in='SourceGraphic' dx='60' result='cast'/><feMerge><feMergeNode in='cast'/>"
        "<feMergeNode in='SourceGraphic'/></feMerge></filter>"
        "<filter id='moved' filterUnits='userSpaceOnUse' x='0' y='0' width='400' height='200'>"
        "<feOffset dx='100'/></filter>"
        "<filter id='flood' filterUnits='userSpaceOnUse' x='20' y='30' width='40' height='50'>"
        "<feFlood flood-color='#fff'/></filter>"
        "<filter id='same'><feOffset dx='0'/></filter></defs>";
    struct FaceCase {
        const char* name;
        std::string root;  // attributes of the document element
        std::string body;  // style sheet and drawing, the glyph with the id 'g'
        BoundingBox box;
        float tolerance;
        bool still_copy;  // the body holds one to compare the glyph's colour with
    };
    const std::string beyond_faded = "<g id='g' opacity='0.9'>" + beyond + "</g>";
    const std::string still_faded = "<g opacity='0.9'>" + still + "</g>";
    const std::vector<FaceCase> cases = {
        {"opacity from a class", "",
         "<style>.dim { opacity: 0.5 }</style><g id='g' class='dim'>" + beyond +
             "</g><g class='dim'>" + still + "</g>",
         {250, 10, 270, 70}, 0.005f, true},
        {"a mask from a class", "",
         "<style>.m { mask: url(#all) }</style><g id='g' class='m'>" + beyond + "</g>",
         {250, 10, 270, 70}, 0.005f, false},
        {"a blend mode from a class", "",
         "<style>.b { mix-blend-mode: screen }</style><g id='g' class='b'>" + beyond + "</g>",
         {250, 10, 270, 70}, 0.005f, false},
        {"a clip from a class", "",
         "<style>.c { clip-path: url(#left_half) }</style><g id='g' class='c'>" + beyond +
             "</g>",
         {250, 10, 260, 70}, 0.005f, false},
        {"a filter from a class", "",
         "<style>.f { filter: url(#same) }</style><g id='g' class='f'>" + beyond + "</g>",
         {250, 10, 270, 70}, 0.3f, false},
        {"the sheet's opacity on every svg, plain glyph", "",
         "<style>svg { opacity: 0.6 }</style><g id='g'>" + beyond + "</g>" + still,
         {250, 10, 270, 70}, 0.005f, true},
        {"the sheet's opacity on every svg, faded glyph", "",
         "<style>svg { opacity: 0.6 }</style>" + beyond_faded + still_faded, {250, 10, 270, 70},
         0.005f, true},
        {"a clipped document element", "clip-path='url(#to60)'",
         "<g id='g' opacity='0.9'><rect x='50' y='10' " + rect + "</g>", {50, 10, 60, 70},
         0.005f, false},
        {"a masked document element, the mask's hidden ink measured", "mask='url(#to100)'",
         "<g id='g'><rect x='90' y='10' " + rect + "</g>", {90, 10, 110, 70}, 0.005f, false},
        {"a masked document element, a faded glyph", "mask='url(#to100)'",
         "<g id='g' opacity='0.9'><rect x='50' y='10' " + rect + "</g>", {50, 10, 70, 70},
         0.005f, false},
        {"a style ending in a comment", "style='fill:#fff /* open'", beyond_faded,
         {250, 10, 270, 70}, 0.005f, false},
        {"a style ending in a string", "style='font-family:\"open'", beyond_faded,
         {250, 10, 270, 70}, 0.005f, false},
        {"a style ending in a block", "style='fill:#fff; a{'", beyond_faded,
         {250, 10, 270, 70}, 0.005f, false},
        {"a style ending after a backslash", "style='fill:#fff\\'", beyond_faded,
         {250, 10, 270, 70}, 0.005f, false},
        {"a shadow far beyond a tenth of the group", "",
         "<g id='g' filter='url(#shadow)'>" + still + "</g>", {50, 10, 130, 70}, 0.3f, false},
        {"a shadow under a scaled parent", "",
         "<g transform='translate(5 5) scale(0.5)'><g id='g' filter='url(#shadow)'><rect "
         "x='50' y='10' width='40' height='120' fill='#fff'/></g></g>",
         {30, 10, 80, 70}, 0.3f, false},
        {"a shadow under a mirrored parent", "",
         "<g transform='translate(200 0) scale(-1 1)'><g id='g' filter='url(#shadow)'>" + still +
             "</g></g>",
         {70, 10, 150, 70}, 0.3f, false},
        {"a glyph moved 100 units by its filter", "",
         "<g id='g' filter='url(#moved)'>" + still + "</g>", {150, 10, 170, 70}, 0.3f, false},
        {"a glyph moved by its filter under a moved parent", "",
         "<g transform='translate(0 100)'><g id='g' filter='url(#moved)'>" + still + "</g></g>",
         {150, 110, 170, 170}, 0.3f, false},
        {"an empty group a flood draws", "", "<g id='g' filter='url(#flood)'/>",
         {20, 30, 60, 80}, 0.3f, false},
        // The images hold both what the filter reads and what it draws: a coarser box.
        {"a glyph moved beyond the drawing by its filter, in a viewBox that scales",
         "viewBox='0 0 100 100'",
         "<g id='g' filter='url(#moved)'><rect x='25' y='5' width='10' height='30' "
         "fill='#fff'/></g>",
         {250, 10, 270, 70}, 0.5f, false},
        {"an empty group a flood draws, in a viewBox aligned to the right",
         "viewBox='0 0 100 200' preserveAspectRatio='xMaxYMid meet'",
         "<g id='g' filter='url(#flood)'/>", {120, 30, 160, 80}, 0.3f, false},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string face = "<svg xmlns='http://www.w3.org/2000/svg' width='200' "
                                 "height='200' " + c.root + ">" + defs + c.body + "</svg>";
        const RenderTree tree = parsed(face);
        expect_measured_whole(tree, {"g", c.box, c.tolerance});
        if (!c.still_copy) continue;
        const auto whole = rasterize_svg(face, 200, 200);
        const auto glyph = rasterize_glyph(tree, "g", 1.0f);
        if (!whole.ok() || !glyph.ok()) {
            ADD_FAILURE() << "no image to compare";
            continue;
        }
        const auto copy = pixel(*whole, 60, 40);
        const auto shown = pixel(glyph->pixmap, 10, 30);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(shown[channel], copy[channel], 1) << "channel " << channel;
        }
    }
}

// Each image of a composed group is drawn through a re-rooted copy of the whole drawing, and
// each copy is a parse of all of it: a group's images share two, its box's near corner and
// its far one (a third where the layout's ink lies far beyond what it draws on the near
// side), which its glyph is drawn through too. A filtered group is measured on one image and
// drawn through a copy that holds only what it draws.
TEST(BoundingBox, AComposedGroupParsesEachOfItsRerootedDrawingsOnce) {
    const RenderTree tree = parsed(drawing(
        "<defs><mask id='from180'><rect x='180' width='300' height='300' fill='#fff'/></mask>"
        "<mask id='to190'><rect y='-100' width='300' height='290' fill='#fff'/></mask>"
        "<filter id='blur'><feGaussianBlur stdDeviation='2'/></filter></defs>"
        "<g id='faded' opacity='0.9'><rect x='250' y='10' width='40' height='50' fill='#fff'/></g>"
        "<g id='masked_below' mask='url(#to190)'><rect x='170' y='120' width='60' height='160' "
        "fill='#fff'/></g>"
        "<g id='masked_left' mask='url(#from180)'><rect x='170' y='20' width='60' height='60' "
        "fill='#fff'/></g>"
        "<g id='blurred' filter='url(#blur)'><rect x='-20' y='20' width='40' height='60' "
        "fill='#fff'/></g>",
        "width='200' height='200'"));
    struct Case {
        const char* id;
        std::size_t measured;  // parses for the box
        std::size_t drawn;     // and for the glyph after it
    };
    const Case cases[] = {
        {"faded", 2, 0},
        {"masked_below", 2, 0},
        {"masked_left", 3, 0},
        {"blurred", 1, 1},
    };
    for (const Case& c : cases) {
        const std::size_t before = tree.rerooted_parses();
        ASSERT_TRUE(tree.bounding_box(c.id).has_value()) << c.id;
        EXPECT_EQ(tree.rerooted_parses() - before, c.measured) << c.id;
        ASSERT_TRUE(rasterize_glyph(tree, c.id, 2.0f).ok()) << c.id;
        ASSERT_TRUE(rasterize_glyph(tree, c.id, 2.0f).ok()) << c.id;
        EXPECT_EQ(tree.rerooted_parses() - before, c.measured + c.drawn) << c.id;
    }
}

// The re-rooted drawing keeps what the face's text says around and on its document element:
// a prolog with entities, a prefixed root, its own size in other units, a viewBox that scales,
// a style that would clip a nested <svg>, and style sheets.
TEST(RasterizeGlyph, ComposedGroupsOfFacesWrittenInAnyForm) {
    const std::string glyph = "<s:g id='g' opacity='0.5'><s:rect x='120' y='10' width='20' "
                              "height='5' fill='#fff'/></s:g>";
    const RenderTree tree = parsed(
        "<?xml version='1.0'?><!DOCTYPE s:svg [<!ENTITY glyph \"" + glyph + "\">]>"
        "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='100mm' height='50mm' "
        "viewBox='0 0 50 25' x='7' style='overflow:hidden'>"
        "<s:style>svg { overflow: hidden } rect { fill-opacity: 1 }</s:style>&glyph;</s:svg>");
    // 100 mm is 377.95 units: the viewBox scales by 7.559.
    const float unit = 377.9527559f / 50;
    expect_box(tree, "g", {120 * unit, 10 * unit, 140 * unit, 15 * unit}, 0.01f);
    const auto raster = rasterize_glyph(tree, "g", 1.0f);
    ASSERT_TRUE(raster.ok()) << raster.error();
    EXPECT_NEAR(raster->ink_max.x, 140 * unit, 1.0f);
}

// Text is laid out at a scale the font library takes: it refuses fonts whose size times the
// square of the scale reaches 65536, which the recordings' 256 units a unit passed for any
// size. The boxes stay those of the glyphs' ink, and nothing is reported.
TEST(BoundingBox, TextIsMeasuredAtScalesTheFontLibraryTakes) {
    log::route_glib_messages();
    log::LogCapture capture;
    const std::string text = "font-family='DejaVu Sans' fill='#fff'>8</text>";
    const RenderTree tree = parsed(drawing(
        "<g id='big'><text x='10' y='150' font-size='120' " + text + "</g>"
        "<g id='small'><text x='150' y='30' font-size='12' " + text + "</g>"
        "<g id='big_beyond' opacity='0.9'><text x='310' y='150' font-size='120' " + text + "</g>"
        "<g id='small_beyond' opacity='0.9'><text x='450' y='30' font-size='12' " + text + "</g>",
        "width='200' height='200'"));
    struct Case {
        const char* id;
        const char* moved;  // the same text in the drawing, 300 units to the left
    };
    for (const Case& c : {Case{"big", nullptr}, Case{"small", nullptr},
                          Case{"big_beyond", "big"}, Case{"small_beyond", "small"}}) {
        SCOPED_TRACE(c.id);
        const auto box = tree.bounding_box(c.id);
        ASSERT_TRUE(box.has_value());
        // The ink at 8 pixels a unit lies within the box, less than a pixel inside it.
        const auto glyph = rasterize_glyph(tree, c.id, 8.0f);
        ASSERT_TRUE(glyph.ok()) << glyph.error();
        EXPECT_NEAR(glyph->ink_min.x, box->left, 0.13f);
        EXPECT_NEAR(glyph->ink_min.y, box->top, 0.13f);
        EXPECT_NEAR(glyph->ink_max.x, box->right, 0.13f);
        EXPECT_NEAR(glyph->ink_max.y, box->bottom, 0.13f);
        if (c.moved != nullptr) {
            const auto moved = tree.bounding_box(c.moved);
            ASSERT_TRUE(moved.has_value());
            expect_box(tree, c.id, {moved->left + 300, moved->top, moved->right + 300,
                                    moved->bottom}, 0.01f);
        }
    }
    for (const log::Record& record : capture.records()) {
        EXPECT_NE(record.target, log::GLIB_TARGET) << record.message;
    }
}

TEST(RasterizeGlyph, CropsToTheBoxAndFindsTheInk) {
    // A barely visible square gives the box; one opaque unit square is the ink.
    const RenderTree tree = parsed(drawing(
        "<g transform='translate(20 30)'><g id='glyph'>"
        "<rect width='10.25' height='8' fill='#fff' fill-opacity='0.05'/>"
        "<rect x='3' y='4' width='1' height='1' fill='#fff'/></g></g>"
        "<g id='faint'><rect width='4' height='4' fill='#fff' fill-opacity='0.05'/></g>",
        "width='100' height='100'"));
    const auto glyph = rasterize_glyph(tree, "glyph", 2.0f);
    ASSERT_TRUE(glyph.ok()) << glyph.error();
    EXPECT_EQ(glyph->pixmap.width(), 21u);
    EXPECT_EQ(glyph->pixmap.height(), 16u);
    EXPECT_EQ(glyph->origin, (Point{20, 30}));
    EXPECT_EQ(glyph->ink_min, (Point{23, 34}));
    EXPECT_EQ(glyph->ink_max, (Point{24, 35}));
    EXPECT_EQ(pixel(glyph->pixmap, 6, 8), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));

    const auto faint = rasterize_glyph(tree, "faint", 1.0f);
    ASSERT_FALSE(faint.ok());
    EXPECT_EQ(faint.error(), "Element 'faint' has no visible area");
}

TEST(RasterizeGlyph, RefusesOversizedAndEmptyImages) {
    const RenderTree tree = parsed(drawing(
        "<g id='wide'><rect width='5000' height='1' fill='#fff'/></g>"
        "<g id='flat'><path d='M0 0H5' stroke='#fff' stroke-width='0'/></g>"
        "<g id='far'><rect x='1e30' width='1e30' height='1' fill='#fff'/></g>"
        "<g id='far_faded' opacity='0.5'><rect x='1e30' width='1e30' height='1' fill='#fff'/></g>"
        "<g id='huge_faded' opacity='0.5'><rect x='-1e6' width='2e6' height='1' fill='#fff'/></g>",
        "width='10' height='10'"));
    struct Case {
        const char* id;
        float scale;
    };
    const Case cases[] = {
        {"wide", 2.0f},          // 10000 pixels wide
        {"wide", 1e30f},
        {"wide", 0.0f},
        {"wide", -1.0f},
        {"wide", NAN},
        {"flat", 1.0f},
        {"far", 1.0f},
        {"far_faded", 1.0f},
        {"huge_faded", 1.0f},  // measured, but 2e6 pixels wide
    };
    for (const Case& c : cases) {
        const auto glyph = rasterize_glyph(tree, c.id, c.scale);
        ASSERT_FALSE(glyph.ok()) << c.id << " " << c.scale;
        EXPECT_EQ(glyph.error(), std::string("Element '") + c.id + "' has no visible area");
    }
    const auto fits = rasterize_glyph(tree, "wide", 1.5f);
    ASSERT_TRUE(fits.ok()) << fits.error();
    EXPECT_EQ(fits->pixmap.width(), 7500u);
}

TEST(RenderTree, ParsesOfOneTextAreIndependentAcrossThreads) {
    const std::string svg = PLACED;
    const auto reference = rasterize_element(parsed(svg), "part", 64, 64);
    ASSERT_TRUE(reference.ok());
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                auto tree = parse_svg(svg);
                auto pixmap = rasterize_element(*tree, "part", 64, 64);
                if (!pixmap.ok() || !std::equal(pixmap->data().begin(), pixmap->data().end(),
                                                reference->data().begin())) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace vantorell::svg
