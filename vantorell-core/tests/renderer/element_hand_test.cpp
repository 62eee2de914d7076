// Hands on the GPU: the turn of the part's image about its pivot, read back pixel by pixel.

#include "element_fixture.h"
#include "renderer/svg/element/hand_renderer.h"

namespace vantorell::renderer {
namespace {

using testing::ElementTest;
using testing::FacePass;
using testing::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kNothing{0, 0, 0, 0};

// 200 x 100 drawing units (aspect 2.0): a red hand about the middle (100, 50) up to y = 10,
// and a second one about (50, 25) up to y = 5.
std::string hands_face() {
    return testing::svg_open(200, 100) +
           "<g id='hand'><rect x='98' y='10' width='4' height='44' fill='#ff0000'/></g>"
           "<g id='corner'><rect x='48' y='5' width='4' height='20' fill='#ff0000'/></g>"
           "<rect id='plain' width='5' height='5'/>"
           "<g id='hollow'><rect width='0' height='0'/></g>"
           "</svg>";
}

class HandTest : public ElementTest {};

TEST_F(HandTest, TurnsClockwiseAboutTheMiddleInSquareUnits) {
    // Window 400 x 200: 2 pixels per drawing unit; the tip is 40 units out, the tail 4.
    const FacePass pass = face(hands_face(), 400, 200);
    struct Case {
        const char* angle;
        std::uint32_t tip_x, tip_y;      // a pixel near the tip, drawn red
        std::uint32_t empty_x, empty_y;  // where the hand was drawn at 0, now empty
    };
    const Case cases[] = {
        {"0", 200, 30, 260, 100},
        {"90", 270, 100, 200, 30},
        {"-90", 130, 100, 200, 30},
        {"180", 200, 170, 200, 30},
    };
    for (const Case& c : cases) {
        HandRenderer hand(testing::rotate_element("hand", formula(c.angle)));
        const auto prepared = hand.prepare(*context(pass));
        ASSERT_TRUE(prepared.ok()) << prepared.error();
        const testing::Pixels pixels = draw_frame(pass, {&hand});
        EXPECT_TRUE(testing::near_colour(pixels.at(c.tip_x, c.tip_y), kRed, 2)) << c.angle;
        EXPECT_TRUE(testing::near_colour(pixels.at(c.empty_x, c.empty_y), kNothing)) << c.angle;
        // The pivot itself stays put.
        EXPECT_TRUE(testing::near_colour(pixels.at(201, 101), kRed, 2)) << c.angle;
    }
}

TEST_F(HandTest, TurnsAboutAnOffCentrePivot) {
    const FacePass pass = face(hands_face(), 400, 200);
    HandRenderer hand(testing::rotate_element("corner", formula("90"), DrawingPoint{50, 25}));
    ASSERT_TRUE(hand.prepare(*context(pass)).ok());
    EXPECT_EQ(hand.pivot(), (std::array<float, 2>{0.25f, 0.25f}));
    EXPECT_FLOAT_EQ(hand.aspect(), 2.0f);
    const testing::Pixels pixels = draw_frame(pass, {&hand});
    // Drawn from (50, 25) up to (50, 5); turned a quarter it reaches right to (70, 25).
    EXPECT_TRUE(testing::near_colour(pixels.at(135, 50), kRed, 2));
    EXPECT_TRUE(testing::near_colour(pixels.at(100, 20), kNothing));
}

TEST_F(HandTest, TextureAndPivotFollowTheClockBox) {
    // A 400 x 300 box takes a 400 x 200 image of the 200 x 100 drawing.
    const FacePass pass = face(hands_face(), 400, 300);
    HandRenderer centred(testing::rotate_element("hand", formula("0")));
    ASSERT_TRUE(centred.prepare(*context(pass)).ok());
    ASSERT_TRUE(centred.texture().has_value());
    EXPECT_EQ(wgpuTextureGetWidth(centred.texture()->texture.get()), 400u);
    EXPECT_EQ(wgpuTextureGetHeight(centred.texture()->texture.get()), 200u);
    EXPECT_EQ(centred.pivot(), (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(centred.aspect(), 2.0f);
}

TEST_F(HandTest, BadGroupsGiveTheRasterisersTextAndChangeNothing) {
    const FacePass pass = face(hands_face(), 400, 200);
    const std::pair<const char*, const char*> cases[] = {
        {"missing", "Element 'missing' not found in SVG"},
        {"plain", "Element 'plain' must be a group <g>"},
        {"hollow", "Element 'hollow' has no visible area"},
    };
    for (const auto& [id, message] : cases) {
        HandRenderer hand(testing::rotate_element(id, formula("0")));
        const auto prepared = hand.prepare(*context(pass));
        ASSERT_FALSE(prepared.ok()) << id;
        EXPECT_EQ(prepared.error(), message);
        EXPECT_FALSE(hand.texture().has_value());
        // Never prepared: update and render do nothing.
        const testing::Pixels pixels = draw_frame(pass, {&hand});
        EXPECT_TRUE(testing::near_colour(pixels.at(200, 30), kNothing)) << id;
    }
}

TEST_F(HandTest, AFailedPassKeepsTheHandItHad) {
    const FacePass good = face(hands_face(), 400, 200);
    HandRenderer hand(testing::rotate_element("hand", formula("0")));
    ASSERT_TRUE(hand.prepare(*context(good)).ok());
    const FacePass bad = face(testing::svg_open(200, 100) + "</svg>", 400, 200);
    EXPECT_FALSE(hand.prepare(*context(bad)).ok());
    const testing::Pixels pixels = draw_frame(good, {&hand});
    EXPECT_TRUE(testing::near_colour(pixels.at(200, 30), kRed, 2));
}

TEST(HandRenderer, RedrawsContinuouslyOnlyForMilliseconds) {
    const std::pair<const char*, bool> cases[] = {
        {"$millisecond * 0.36", true},
        {"$second * 6 + $millisecond * 0.006", true},
        {"$second * 6", false},
        {"90", false},
    };
    for (const auto& [text, expected] : cases) {
        auto value = ValueExpression::create(text, {});
        ASSERT_TRUE(value.ok());
        const HandRenderer hand(testing::rotate_element("hand", *value));
        EXPECT_EQ(hand.needs_continuous_redraw(), expected) << text;
        EXPECT_EQ(hand.pipeline_index(), PipelineKind::Dynamic);
    }
}

}  // namespace
}  // namespace vantorell::renderer
