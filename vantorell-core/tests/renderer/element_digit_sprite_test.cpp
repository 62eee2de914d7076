// Digits (the whole drawing with a number as a part's text) and sprite frames on the GPU.

#include <fmt/format.h>

#include "element_fixture.h"
#include "renderer/svg/element/digit_renderer.h"
#include "renderer/svg/element/element_values.h"
#include "renderer/svg/element/hand_renderer.h"
#include "renderer/svg/element/sprite_renderer.h"
#include "svg/rasterize.h"
#include "svg/text_surgery.h"

namespace vantorell::renderer {
namespace {

using testing::ElementTest;
using testing::FacePass;
using testing::Rgba;

// 120 x 60: a grey ground, a red "glass" square at the top-left and a number.
std::string digit_face() {
    return testing::svg_open(120, 60) +
           "<rect width='120' height='60' fill='#808080'/>"
           "<g id='glass'><rect width='20' height='20' fill='#ff0000'/></g>"
           "<g id='digit'><text x='30' y='45' font-family='DejaVu Sans' font-size='40' "
           "fill='#000000'>0</text></g>"
           "</svg>";
}

// These tests compare the GPU readback with the CPU rasteriser's output for the same face.
class DigitTest : public ElementTest {
protected:
    // The CPU raster of the face with `text` as the number, in the pass's clock box.
    static std::vector<std::uint8_t> cpu_raster(const FacePass& pass, std::string_view svg,
                                                const char* text) {
        // The digit's text is swapped first, and the face is rasterised at the clock box's size,
        // so the bytes line up with a readback only when the window is the content rectangle.
        auto pixmap = svg::rasterize_svg(svg::replace_text(svg, "digit", text),
                                         pass.sizes.clock.width, pass.sizes.clock.height);
        EXPECT_TRUE(pixmap.ok()) << pixmap.error();
        const auto data = pixmap->data();
        // The raster is copied into a vector so it can be compared with Pixels::bytes.
        return {data.begin(), data.end()};
    }
};

TEST_F(DigitTest, TextureIsTheCpuRasterOfTheReplacedText) {
    // Window = content rectangle, so a texel is a pixel.
    const FacePass pass = face(digit_face(), 240, 120);
    struct Case {
        const char* formula;
        const char* text;
    };
    // Here each formula is a constant, and its whole value is the text expected, "1234" included.
    for (const Case& c : {Case{"0", "0"}, Case{"7", "7"}, Case{"1234", "1234"}}) {
        DigitRenderer digit(testing::text_element("digit", formula(c.formula)));
        ASSERT_TRUE(digit.prepare(*context(pass)).ok());
        const testing::Pixels pixels = draw_frame(pass, {&digit});
        // The bytes must be exactly equal, not near, so each texel must land on one pixel.
        EXPECT_TRUE(pixels.bytes == cpu_raster(pass, pass.svg, c.text)) << c.text;
    }
    // This guards the test itself: if the replaced text were ignored, every case above would match
    // the same raster.
    EXPECT_NE(cpu_raster(pass, pass.svg, "7"), cpu_raster(pass, pass.svg, "0"));
}

TEST_F(DigitTest, MakesATextureOnlyWhenTheWholeValueChanges) {
    const FacePass pass = face(digit_face(), 120, 60);
    DigitRenderer digit(testing::text_element("digit", formula("$second")));
    ASSERT_TRUE(digit.prepare(*context(pass)).ok());
    // Prepare makes the first texture, showing 0, before any update.
    EXPECT_EQ(digit.shown_value(), 0u);
    EXPECT_EQ(digit.textures_made(), 1u);
    // Twenty updates at second 7 make only one new texture: the value changes once and then
    // repeats.
    for (int frame = 0; frame < 20; ++frame) digit.update(gpu().queue, ClockTime{0, 0, 7, 0});
    EXPECT_EQ(digit.shown_value(), 7u);
    EXPECT_EQ(digit.textures_made(), 2u);
    // A new whole value, 8, makes a third texture.
    digit.update(gpu().queue, ClockTime{0, 0, 8, 0});
    EXPECT_EQ(digit.textures_made(), 3u);
    // A new pass starts again from 0.
    ASSERT_TRUE(digit.prepare(*context(pass)).ok());
    EXPECT_EQ(digit.shown_value(), 0u);
}

TEST_F(DigitTest, ShowsTheWholeValue) {
    const FacePass pass = face(digit_face(), 120, 60);
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"3.99", 3}, {"-1", 0}, {"5000000000", 4294967295u}, {"60 / (6 - $hour)", 0}};
    for (const auto& [text, expected] : cases) {
        DigitRenderer digit(testing::text_element("digit", formula(text)));
        ASSERT_TRUE(digit.prepare(*context(pass)).ok());
        // The first field of ClockTime feeds $hour, which the last case needs to be 6.
        digit.update(gpu().queue, ClockTime{6, 0, 0, 0});
        EXPECT_EQ(digit.shown_value(), expected) << text;
    }
}

TEST_F(DigitTest, PartsTheLookHidesStayHidden) {
    const FacePass pass = face(digit_face(), 240, 120);
    DigitRenderer digit(testing::text_element("digit", formula("7")));
    // hidden_ids names the parts the look removes; the digit must remove them only from its own
    // copy of the drawing.
    const auto ctx = context(pass, {"glass"});
    ASSERT_TRUE(digit.prepare(*ctx).ok());
    EXPECT_EQ(digit.svg().find("id='glass'"), std::string::npos);
    // Cut only from the digit's copy: the shared tree and text keep the part.
    EXPECT_TRUE(ctx->tree.contains("glass"));
    EXPECT_NE(ctx->svg.find("id='glass'"), std::string::npos);

    const testing::Pixels pixels = draw_frame(pass, {&digit});
    // (10, 10) falls inside the glass square, so grey there shows the square was cut and the
    // ground drawn instead.
    EXPECT_TRUE(testing::near_colour(pixels.at(10, 10), Rgba{128, 128, 128, 255}));
    const auto expected =
        cpu_raster(pass, *svg::remove_elements(pass.svg, std::vector<std::string>{"glass"}), "7");
    // The expected raster is the face with glass removed and 7 as the number.
    EXPECT_TRUE(pixels.bytes == expected);

    // Without the list the part is drawn.
    DigitRenderer shown(testing::text_element("digit", formula("7")));
    ASSERT_TRUE(shown.prepare(*context(pass)).ok());
    EXPECT_TRUE(testing::near_colour(draw_frame(pass, {&shown}).at(10, 10), Rgba{255, 0, 0, 255}));
}

TEST_F(DigitTest, ADrawingThatDoesNotRasteriseFailsThePrepare) {
    const FacePass pass = face(digit_face(), 120, 60);
    DigitRenderer digit(testing::text_element("digit", formula("7")));
    auto ctx = context(pass);
    // An svg element that is never closed does not parse.
    const std::string broken = "<svg xmlns='http://www.w3.org/2000/svg'";
    ctx->svg = broken;
    const auto prepared = digit.prepare(*ctx);
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().rfind("Failed to parse SVG: ", 0), 0u) << prepared.error();
    // A failed first prepare leaves no texture and no shown value.
    EXPECT_FALSE(digit.texture().has_value());
    EXPECT_FALSE(digit.shown_value().has_value());
    // Never prepared: nothing is made or drawn.
    digit.update(gpu().queue, ClockTime{});
    EXPECT_EQ(digit.textures_made(), 0u);
}

TEST_F(DigitTest, ListOrderDecidesWhatTheDigitCovers) {
    // A hand drawn pointing up; turned a quarter it points right. The digit's texture is the
    // whole opaque drawing, with the hand as drawn.
    const FacePass pass =
        face(testing::svg_open(120, 60) +
                 "<rect width='120' height='60' fill='#808080'/>"
                 "<g id='hand'><rect x='58' y='10' width='4' height='24' fill='#ff0000'/></g>"
                 "<g id='digit'><text x='5' y='55' font-size='10'>0</text></g></svg>",
             120, 60);
    // Each call gives a separately prepared hand turned by 90.
    auto hand = [&] {
        auto renderer =
            std::make_unique<HandRenderer>(testing::rotate_element("hand", formula("90")));
        EXPECT_TRUE(renderer->prepare(*context(pass)).ok());
        return renderer;
    };
    DigitRenderer digit(testing::text_element("digit", formula("0")));
    ASSERT_TRUE(digit.prepare(*context(pass)).ok());

    // (75, 30) lies on the turned hand, right of centre. (60, 15) lies on the hand as the face
    // draws it, at x 58 to 62 and y 10 to 34.
    const auto under = hand();
    // Renderers draw in list order, so the hand lands on top of the digit.
    const testing::Pixels digit_first = draw_frame(pass, {&digit, under.get()});
    EXPECT_TRUE(
        testing::near_colour(digit_first.at(75, 30), Rgba{255, 0, 0, 255}, 2));  // the turned hand
    EXPECT_TRUE(testing::near_colour(digit_first.at(60, 15), Rgba{255, 0, 0, 255},
                                     2));  // drawn in the digit

    const auto over = hand();
    const testing::Pixels hand_first = draw_frame(pass, {over.get(), &digit});
    // With the hand drawn first, the digit's opaque texture, ground included, covers the turned
    // hand.
    EXPECT_TRUE(testing::near_colour(hand_first.at(75, 30), Rgba{128, 128, 128, 255}));
}

// 40 x 40: frames d1_0 to d1_4, each filling the drawing with its own colour.
constexpr Rgba kFrameColours[] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}};

// missing leaves out one frame's group. frames must not exceed the five colours in kFrameColours,
// which are indexed by frame.
std::string sprite_face(int frames, int missing = -1) {
    std::string svg = testing::svg_open(40, 40);
    for (int i = 0; i < frames; ++i) {
        if (i == missing) continue;
        const Rgba c = kFrameColours[i];
        // Each frame is one rect filling the drawing, so any pixel shows which frame is drawn.
        svg += fmt::format("<g id='d1_{}'><rect width='40' height='40' fill='rgb({},{},{})'/></g>",
                           i, c[0], c[1], c[2]);
    }
    return svg + "</svg>";
}

class SpriteTest : public ElementTest {};

TEST_F(SpriteTest, ShowsTheFrameOfTheWholeValueClampedToTheLast) {
    const FacePass pass = face(sprite_face(5), 40, 40);
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"7", 4}, {"4.9", 4}, {"-3", 0}, {"60 / (6 - $hour)", 0}, {"2", 2}, {"1 lt 2", 1}};
    for (const auto& [text, frame] : cases) {
        SpriteRenderer sprite(testing::sprite_element("d1", formula(text)));
        ASSERT_TRUE(sprite.prepare(*context(pass)).ok());
        EXPECT_EQ(sprite.frames().size(), 5u);
        // The time is passed so that update evaluates $hour as 6.
        const testing::Pixels pixels = draw_frame(pass, {&sprite}, ClockTime{6, 0, 0, 0});
        EXPECT_EQ(sprite.frame_index(), frame) << text;
        EXPECT_TRUE(testing::near_colour(pixels.at(20, 20), kFrameColours[frame])) << text;
        EXPECT_EQ(wgpuTextureGetWidth(sprite.frames()[frame].texture.get()), 40u);
    }
}

TEST_F(SpriteTest, AMissingFirstFrameFailsWithTheRasterisersText) {
    // Three frames with d1_0 left out: preparing stops at digit 0, and the rasteriser's message
    // follows the renderer's prefix.
    const FacePass pass = face(sprite_face(3, 0), 40, 40);
    SpriteRenderer sprite(testing::sprite_element("d1", formula("0")));
    const auto prepared = sprite.prepare(*context(pass));
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error(),
              "Failed to create sprite texture for digit 0: Element 'd1_0' not found in SVG");
    // A failed first pass keeps no frames and draws nothing, so the pixel stays cleared.
    EXPECT_TRUE(sprite.frames().empty());
    const testing::Pixels pixels = draw_frame(pass, {&sprite});
    EXPECT_TRUE(testing::near_colour(pixels.at(20, 20), Rgba{0, 0, 0, 0}));
}

TEST_F(SpriteTest, AFailedPassKeepsTheFramesItHad) {
    const FacePass good = face(sprite_face(5), 40, 40);
    // The formula 7 clamps to frame 4, whose colour is checked at the end.
    SpriteRenderer sprite(testing::sprite_element("d1", formula("7")));
    ASSERT_TRUE(sprite.prepare(*context(good)).ok());
    // d1_3 is a circle of no area in the new drawing: the pass fails at frame 3.
    const FacePass bad = face(testing::svg_open(40, 40) +
                                  "<g id='d1_0'><rect width='4' height='4'/></g>"
                                  "<g id='d1_1'><rect width='4' height='4'/></g>"
                                  "<g id='d1_2'><rect width='4' height='4'/></g>"
                                  "<g id='d1_3'><circle r='0'/></g></svg>",
                              40, 40);
    const auto prepared = sprite.prepare(*context(bad));
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error(),
              "Failed to create sprite texture for digit 3: Element 'd1_3' has no visible area");
    // All five frames from the good pass remain, so drawing over the good face still shows frame
    // 4's colour.
    ASSERT_EQ(sprite.frames().size(), 5u);
    EXPECT_TRUE(testing::near_colour(draw_frame(good, {&sprite}).at(20, 20), kFrameColours[4]));
}

}  // namespace
}  // namespace vantorell::renderer
