// The restyle worker: a new look with its full-size background and renderers, or an error
// text, or nothing at all when its background cannot be read or its job was cancelled.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "log/capture.h"
#include "renderer/svg/element/badge_renderer.h"
#include "renderer/svg/element/hand_renderer.h"
#include "renderer/svg/restyle.h"
#include "renderer/svg/style_state.h"
#include "worker_test_spawner.h"

namespace vantorell::renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestSpawner;

// Tests start_restyle by building a StyledClock from a 400 x 300 face with three groups, handing
// it to a TestSpawner and reading the one message from the RestyleReceiver. The fixture's
// styled_at evaluates a StyleState at 9:00 and, for afternoon hours, again at the given hour, so
// that only those looks carry a dial colour change with its fade. The spawner's mode decides when
// the job runs: by default the result is already there when start returns, OnDemand runs the job
// only at run_next, and Thread runs it on a thread that is joined before reading.
const std::string FACE =
    testing::svg_open(400, 300) +
    "<g id='dial'><rect width='400' height='300' fill='#204060'/></g>"
    "<g id='hand'><rect x='195' y='50' width='10' height='100' fill='#ffffff'/></g>"
    "<g id='glass'><rect width='40' height='40' fill='#808080'/></g></svg>";

class RestyleTest : public testing::ElementTest {
protected:
    // A look where the dial turns red in the afternoon (a 400 ms fade) and the glass is hidden.
    StyledClock styled_at(std::uint32_t hour) const {
        ClockMetadata metadata;
        // The hand is a rotating element, so it is left out of the background and gets a renderer
        // of its own.
        metadata.elements.push_back(testing::rotate_element("hand", formula("$second * 6")));
        // Hours below 12 keep the face's own #204060; from 12 on the dial is #ff0000, reached by a
        // 400 ms fade.
        metadata.style_actions.push_back(StyleAction{{"dial"},
                                                     formula("if($hour lt 12, #204060, #ff0000)"),
                                                     FadeDuration(400),
                                                     StyleKind::fill()});
        // The formula is always false, so the glass is hidden in every look; it has no fade.
        metadata.style_actions.push_back(
            StyleAction{{"glass"}, formula("false"), std::nullopt, StyleKind::show()});
        StyleState state(FACE, std::move(metadata));
        // The first evaluation gives the base look. EXPECT is used rather than ASSERT because this
        // helper returns a value.
        auto first = state.evaluate(ClockTime{9, 0, 0, 0});
        EXPECT_TRUE(first.ok() && first.value());
        // Morning hours return the base look unchanged, so the result has no fade, as the 9
        // o'clock test expects.
        if (hour < 12) return std::move(*first.value());
        // Evaluating again after 9:00 turns the dial red, so this look carries the 400 ms fade
        // that the 14 o'clock test checks.
        auto later = state.evaluate(ClockTime{hour, 0, 0, 0});
        EXPECT_TRUE(later.ok() && later.value());
        return std::move(*later.value());
    }

    // The window is 800 x 600. For it the tests expect content of 720 x 540, the same 4:3 ratio as
    // the 400 x 300 face.
    RestyleReceiver start(TestSpawner& spawner, StyledClock styled) const {
        return start_restyle(spawner, std::move(styled), gpu().device, gpu().queue, pipelines_, 800,
                             600);
    }
};

TEST_F(RestyleTest, ANewColourComesWithItsFullSizeBackgroundAndRenderers) {
    TestSpawner spawner;
    RestyleReceiver receiver = start(spawner, styled_at(14));
    auto received = receiver.try_receive();
    ASSERT_TRUE(received.has_message());
    ASSERT_TRUE(received.message->ok()) << received.message->error();
    const Restyled& restyled = received.message->value();

    EXPECT_EQ(restyled.fade, FadeDuration(400));
    EXPECT_EQ(restyled.size, DEFAULT_CLOCK_SIZE);
    // The content size is the face's 4:3 ratio fitted to the window, and the background is
    // rasterised at that size, not at the face's own 400 x 300.
    EXPECT_EQ(restyled.content_size, (PixelSize{720, 540}));
    EXPECT_EQ(restyled.background.width(), 720u);
    EXPECT_EQ(restyled.background.height(), 540u);
    EXPECT_THAT(restyled.svg, HasSubstr("#ff0000"));
    EXPECT_THAT(restyled.background_svg, HasSubstr("#ff0000"));
    // The background is the face without its moving parts and without anything hidden: the hand
    // has a renderer instead and the glass is hidden.
    EXPECT_THAT(restyled.background_svg, Not(HasSubstr("id='hand'")));
    EXPECT_THAT(restyled.background_svg, Not(HasSubstr("id='glass'")));
    EXPECT_THAT(restyled.hidden_ids, ElementsAre("glass"));
    // The renderers come in a fixed order: the hand's renderer first, then the badge renderer.
    ASSERT_EQ(restyled.renderers.size(), 2u);
    EXPECT_NE(dynamic_cast<const HandRenderer*>(restyled.renderers[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const BadgeRenderer*>(restyled.renderers[1].get()), nullptr);
    // The hand's box, measured here for the main thread to map.
    EXPECT_EQ(restyled.hand_boxes.boxes,
              (std::vector<std::optional<svg::BoundingBox>>{svg::BoundingBox{195, 50, 205, 150},
                                                            std::nullopt}));
    // The boxes are in the face's own units, so the drawing size is sent with them to scale the
    // boxes to the content.
    EXPECT_EQ(restyled.hand_boxes.drawing_width, 400.0f);
    EXPECT_EQ(restyled.hand_boxes.drawing_height, 300.0f);
    // The background is drawn at the box: its middle shows the red dial.
    const std::size_t middle = (270u * 720u + 100u) * 4u;
    // Byte 0 is red and byte 1 is green, so the pixel shows the afternoon dial colour and not
    // #204060.
    EXPECT_EQ(restyled.background.data()[middle], 255);
    EXPECT_EQ(restyled.background.data()[middle + 1], 0);
}

// An element whose id is not in the face makes the whole result an error text instead of a partial
// look.
TEST_F(RestyleTest, APartThatCannotBePreparedIsSentAsAnErrorText) {
    StyledClock styled = styled_at(14);
    styled.elements.push_back(testing::rotate_element("nowhere", formula("0")));
    TestSpawner spawner;
    RestyleReceiver receiver = start(spawner, std::move(styled));
    auto received = receiver.try_receive();
    ASSERT_TRUE(received.has_message());
    ASSERT_FALSE(received.message->ok());
    EXPECT_EQ(received.message->error(), "Element 'nowhere' not found in SVG");
}

// A background that cannot be parsed closes the receiver with no message, and only the parse
// failure is logged.
TEST_F(RestyleTest, ABackgroundThatDoesNotParseEndsTheJobWithoutAResult) {
    log::LogCapture capture;
    StyledClock styled = styled_at(14);
    styled.background_svg = "<svg><g>";
    TestSpawner spawner;
    RestyleReceiver receiver = start(spawner, std::move(styled));
    EXPECT_TRUE(receiver.try_receive().closed());
    EXPECT_THAT(capture.messages(log::Level::Error),
                ElementsAre(StartsWith("Failed to parse SVG: ")));
    (void)take_gpu_errors();  // the harness counts every error line; this one is meant
}

// The receiver is dropped before the job runs. run_next returning true shows the queued job still
// ran, and the empty log shows it did nothing visible.
TEST_F(RestyleTest, ACancelledJobRasterisesNothing) {
    log::LogCapture capture;
    TestSpawner spawner(TestSpawner::Mode::OnDemand);
    { RestyleReceiver cancelled = start(spawner, styled_at(14)); }
    ASSERT_TRUE(spawner.run_next());
    EXPECT_THAT(capture.messages(), IsEmpty());
}

// With a real thread, join is needed before try_receive, so the message must already be complete
// when it is read. At 9 o'clock there is no fade.
TEST_F(RestyleTest, OnAThreadTheResultArrivesWhole) {
    TestSpawner spawner(TestSpawner::Mode::Thread);
    RestyleReceiver receiver = start(spawner, styled_at(9));
    spawner.join();
    auto received = receiver.try_receive();
    ASSERT_TRUE(received.has_message());
    ASSERT_TRUE(received.message->ok()) << received.message->error();
    EXPECT_EQ(received.message->value().fade, std::nullopt);
    EXPECT_EQ(received.message->value().renderers.size(), 2u);
}

}  // namespace
}  // namespace vantorell::renderer
