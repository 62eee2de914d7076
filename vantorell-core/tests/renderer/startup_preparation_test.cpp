// The start-up worker: the clock box and its preview, the renderers it prepares, and every
// way it can end (a failure sent, a closed channel, a receiver that went away).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "element_fixture.h"
#include "log/capture.h"
#include "renderer/svg/element/badge_renderer.h"
#include "renderer/svg/element/digit_renderer.h"
#include "renderer/svg/element/glyph_renderer.h"
#include "renderer/svg/element/hand_renderer.h"
#include "renderer/svg/element/sprite_renderer.h"
#include "renderer/svg/startup_preparation.h"
#include "worker_test_spawner.h"

namespace vantorell::renderer {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestSpawner;

// A face of 400 x 300 drawing units: a dial, a hand, a sprite with two frames and a digit.
std::string four_by_three_face(std::string_view extra = "") {
    // The extra text goes in just before the closing tag, so a test can add groups. The ids
    // 'hand', 'spr' and 'd' match the elements from all_kinds. The hand's rect spans x 195..205
    // and y 50..150, which is the box the first preparation test expects.
    return testing::svg_open(400, 300) +
           "<rect id='dial' width='400' height='300' fill='#204060'/>"
           "<g id='hand'><rect x='195' y='50' width='10' height='100' fill='#ffffff'/></g>"
           "<g id='spr'><g id='spr_0'><rect width='20' height='20' fill='#ff0000'/></g>"
           "<g id='spr_1'><rect width='20' height='20' fill='#00ff00'/></g></g>"
           "<g id='d'><rect x='300' y='200' width='30' height='30' fill='#ffff00'/></g>" +
           std::string(extra) + "</svg>";
}

// Gives null both when nothing arrived and when the message holds another alternative, such as
// Failed, so one ASSERT_NE covers both cases.
const PreparationMessage::Prepared* prepared(const Received<PreparationMessage>& received) {
    if (!received.has_message()) return nullptr;
    return std::get_if<PreparationMessage::Prepared>(&received.message->value);
}

class StartupPreparationTest : public testing::ElementTest {
protected:
    // background_svg takes a copy before svg is moved from, so the two start equal. Tests then
    // overwrite one of them to break only that side. The defaults of 800 x 600 and size 0.9
    // produce the 720 x 540 content size checked below.
    StartupPreparation preparation(std::string svg, std::vector<ClockElement> elements,
                                   std::uint32_t width = 800, std::uint32_t height = 600,
                                   float size = 0.9f) const {
        StartupPreparation job;
        job.background_svg = svg;
        job.svg = std::move(svg);
        job.elements = std::move(elements);
        job.device = gpu().device;
        job.queue = gpu().queue;
        job.pipelines = pipelines_;
        job.window_width = width;
        job.window_height = height;
        job.size = size;
        return job;
    }

    // One rotate, one sprite and one text element, in that order. The prepared message keeps this
    // order for its renderers and then adds a badge renderer after them.
    std::vector<ClockElement> all_kinds() const {
        std::vector<ClockElement> elements;
        elements.push_back(testing::rotate_element("hand", formula("$second * 6")));
        elements.push_back(testing::sprite_element("spr", formula("$second % 2")));
        elements.push_back(testing::text_element("d", formula("$minute")));
        return elements;
    }
};

// The preview side is a third of the box side, rounded down (720 -> 240, 8 -> 2, 5 -> 1), and
// never drops below one (1 -> 1, 0 -> 1).
TEST(PreviewSide, IsAThirdOfTheBoxAndAtLeastOne) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{720, 240}, {540, 180}, {8, 2}, {6, 2},
                                                             {5, 1},     {1, 1},     {0, 1}};
    for (const auto& [side, preview] : cases) EXPECT_EQ(preview_side(side), preview) << side;
}

// The transform decides the renderer class. A sprite that carries a GlyphPlacement gets a
// GlyphRenderer instead of a SpriteRenderer.
TEST(CreateElementRenderer, EachTransformGetsItsOwnKind) {
    // Builds a fresh constant formula each time it is called, because each case creates its own
    // element.
    const auto zero = [] { return ValueExpression::create("0", {}).value(); };
    struct Case {
        const char* label;
        std::function<ClockElement()> element;
        std::type_index kind;
    };
    const Case cases[] = {
        {"rotate", [&] { return testing::rotate_element("hand", zero()); },
         typeid(HandRenderer)},
        {"text", [&] { return testing::text_element("d", zero()); }, typeid(DigitRenderer)},
        {"sprite", [&] { return testing::sprite_element("spr", zero()); },
         typeid(SpriteRenderer)},
        {"sprite with glyphs",
         [&] {
             return testing::sprite_element("h1", zero(),
                                            GlyphPlacement{"dg", "marker", DrawingPoint{50, 50}, {}});
         },
         typeid(GlyphRenderer)},
    };
    for (const Case& c : cases) {
        // ElementRenderer is polymorphic, so typeid on the dereferenced pointer yields the dynamic
        // class and not the base.
        const std::unique_ptr<ElementRenderer> renderer = create_element_renderer(c.element());
        ASSERT_NE(renderer, nullptr) << c.label;
        EXPECT_EQ(std::type_index(typeid(*renderer)), c.kind) << c.label;
    }
}

TEST_F(StartupPreparationTest, PreparesEveryPartWithThePreviewOfTheClockBox) {
    log::LogCapture capture;
    TestSpawner spawner;
    PreparationReceiver receiver =
        start_startup_preparation(spawner, preparation(four_by_three_face(), all_kinds()));
    // Nothing is joined before this call, so the default spawner mode has already run the job by
    // the time start_startup_preparation returns.
    const auto received = receiver.try_receive();
    const auto* message = prepared(received);
    ASSERT_NE(message, nullptr);

    // An 800 x 600 window times size 0.9 gives 720 x 540. The background preview is a third of
    // that: 240 x 180.
    EXPECT_EQ(message->content_size, (PixelSize{720, 540}));
    EXPECT_EQ(message->background.width(), 240u);
    EXPECT_EQ(message->background.height(), 180u);
    // The three elements plus the badge give four renderers, with the badge always last.
    ASSERT_EQ(message->renderers.size(), 4u);
    EXPECT_NE(dynamic_cast<const HandRenderer*>(message->renderers[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const SpriteRenderer*>(message->renderers[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<const DigitRenderer*>(message->renderers[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<const BadgeRenderer*>(message->renderers[3].get()), nullptr);
    // The hand's box in drawing units, measured here for the main thread to map; none for the
    // other parts.
    EXPECT_EQ(message->hand_boxes.boxes,
              (std::vector<std::optional<svg::BoundingBox>>{
                  svg::BoundingBox{195, 50, 205, 150}, std::nullopt, std::nullopt, std::nullopt}));
    // These are the drawing units from svg_open(400, 300), not the window pixels.
    EXPECT_EQ(message->hand_boxes.drawing_width, 400.0f);
    EXPECT_EQ(message->hand_boxes.drawing_height, 300.0f);

    const auto debug = capture.messages(log::Level::Debug);
    EXPECT_THAT(debug, Contains("Rendering preview background..."));
    EXPECT_THAT(debug, Contains("Creating element renderers..."));
    EXPECT_THAT(debug, Contains("  Creating renderer for element 'spr'"));
    EXPECT_THAT(debug, Contains(StartsWith("  Element 'spr' prepared in ")));
    EXPECT_THAT(capture.messages(log::Level::Error), IsEmpty());
    // The channel is one-shot: once the single message has been taken, the next receive reports it
    // closed.
    EXPECT_TRUE(receiver.try_receive().closed());
}

// With an empty element list, the badge renderer is the only thing prepared.
TEST_F(StartupPreparationTest, AFaceWithoutMovingPartsGetsOnlyTheBadge) {
    TestSpawner spawner;
    PreparationReceiver receiver =
        start_startup_preparation(spawner, preparation(four_by_three_face(), {}));
    const auto received = receiver.try_receive();
    const auto* message = prepared(received);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->renderers.size(), 1u);
    EXPECT_NE(dynamic_cast<const BadgeRenderer*>(message->renderers[0].get()), nullptr);
}

TEST_F(StartupPreparationTest, APartThatCannotBePreparedFailsThePreparationWithItsText) {
    std::vector<ClockElement> elements = all_kinds();
    // The inserted element is placed between the sprite and the digit, and the face has no group
    // with its id. Preparation fails, and the failure carries the lookup's text.
    elements.insert(elements.begin() + 2, testing::rotate_element("missing", formula("0")));
    TestSpawner spawner;
    PreparationReceiver receiver =
        start_startup_preparation(spawner, preparation(four_by_three_face(), std::move(elements)));
    const auto received = receiver.try_receive();
    ASSERT_TRUE(received.has_message());
    const auto* failed = std::get_if<PreparationMessage::Failed>(&received.message->value);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, "Element 'missing' not found in SVG");
}

TEST_F(StartupPreparationTest, ARecolouredFaceThatDoesNotParseIsSentAsAFailure) {
    StartupPreparation job = preparation(four_by_three_face(), all_kinds());
    // Only the recoloured face is broken; background_svg still parses. The failure therefore
    // arises after the preview and is sent as a Failed message.
    job.svg = "<svg><g id='hand'>";
    TestSpawner spawner;
    PreparationReceiver receiver = start_startup_preparation(spawner, std::move(job));
    const auto received = receiver.try_receive();
    ASSERT_TRUE(received.has_message());
    const auto* failed = std::get_if<PreparationMessage::Failed>(&received.message->value);
    ASSERT_NE(failed, nullptr);
    EXPECT_THAT(failed->message, StartsWith("Failed to parse SVG: "));
}

// Unlike a broken svg, a broken background produces no message at all. The receiver just sees the
// channel closed, and the reason appears only as one error line in the log.
TEST_F(StartupPreparationTest, ABackgroundThatDoesNotParseClosesTheChannelAndSaysWhyInTheLog) {
    log::LogCapture capture;
    StartupPreparation job = preparation(four_by_three_face(), all_kinds());
    job.background_svg = "<svg><g>";
    TestSpawner spawner;
    PreparationReceiver receiver = start_startup_preparation(spawner, std::move(job));
    EXPECT_TRUE(receiver.try_receive().closed());
    EXPECT_THAT(capture.messages(log::Level::Error),
                ElementsAre(StartsWith("Failed to parse SVG: ")));
    (void)take_gpu_errors();  // the harness counts every error line; this one is meant
}

// In OnDemand mode the job waits for run_next. The receiver is destroyed in the inner scope before
// the worker runs, so the worker finds nobody to send to and skips the preview render. run_next
// returning true shows that a job had been queued.
TEST_F(StartupPreparationTest, AWorkerWhoseReceiverWentStopsBeforeItsCostlySteps) {
    log::LogCapture capture;
    TestSpawner spawner(TestSpawner::Mode::OnDemand);
    {
        PreparationReceiver dropped =
            start_startup_preparation(spawner, preparation(four_by_three_face(), all_kinds()));
    }
    ASSERT_TRUE(spawner.run_next());
    EXPECT_THAT(capture.messages(log::Level::Debug),
                Not(Contains("Rendering preview background...")));
    EXPECT_THAT(capture.messages(log::Level::Error), IsEmpty());
}

// The callback is asked before each part. It answers true on its third call, which cancels the
// work with the fixed text. The count of 3 shows that no further asking happens after cancelling.
TEST_F(StartupPreparationTest, CancellingBetweenPartsGivesUpBeforeTheNextPreparation) {
    const std::string svg = four_by_three_face();
    int asked = 0;
    auto renderers = create_element_renderers(gpu().device, gpu().queue, pipelines_, svg,
                                              all_kinds(), 800, 600, PixelSize{720, 540},
                                              PixelSize{720, 540}, {}, [&] { return ++asked > 2; });
    ASSERT_FALSE(renderers.ok());
    EXPECT_EQ(renderers.error(), "Preparation cancelled");
    EXPECT_EQ(asked, 3);
}

// The ids passed in the hidden list ({"dial"}) are cut from the digit's texture source, while the
// digit's own group stays.
TEST_F(StartupPreparationTest, HiddenPartsReachTheDigitTextures) {
    const std::string svg = four_by_three_face();
    std::vector<ClockElement> elements;
    elements.push_back(testing::text_element("d", formula("$minute")));
    auto renderers =
        create_element_renderers(gpu().device, gpu().queue, pipelines_, svg, std::move(elements),
                                 800, 600, PixelSize{720, 540}, PixelSize{720, 540}, {"dial"});
    ASSERT_TRUE(renderers.ok()) << renderers.error();
    const auto* digit = dynamic_cast<const DigitRenderer*>(renderers->renderers.front().get());
    ASSERT_NE(digit, nullptr);
    EXPECT_THAT(digit->svg(), Not(HasSubstr("id='dial'")));
    EXPECT_THAT(digit->svg(), HasSubstr("id='d'"));
}

// In Thread mode the job runs elsewhere. Joining before receiving ensures that the whole message,
// with all four renderers, has been handed across.
TEST_F(StartupPreparationTest, OnAThreadTheMessageArrivesWhole) {
    TestSpawner spawner(TestSpawner::Mode::Thread);
    PreparationReceiver receiver =
        start_startup_preparation(spawner, preparation(four_by_three_face(), all_kinds()));
    spawner.join();
    const auto received = receiver.try_receive();
    const auto* message = prepared(received);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->renderers.size(), 4u);
}

// A part whose preparation throws: its worker must end alone, its receiver see closed.
class ThrowingRenderer final : public ElementRenderer {
public:
    // Throws instead of returning an error Result, so the exception escapes to whatever runs the
    // worker.
    Result<void> prepare(const PrepareContext&) override {
        throw std::runtime_error("out of texture memory");
    }
    void update(const gpu::Queue&, const ClockTime&) override {}
    void render(WGPURenderPassEncoder, const ClockTime&) const override {}
    bool needs_continuous_redraw() const override { return false; }
    PipelineKind pipeline_index() const override { return PipelineKind::Static; }
};

// The test drives the spawner directly with its own one-shot sender. The exception stops the
// lambda before it can send. The sender is then destroyed unsent, so the receiver sees the channel
// closed, and the spawner logs the worker name together with the exception text.
TEST_F(StartupPreparationTest, AnExceptionInAPreparationClosesTheChannel) {
    log::LogCapture capture;
    const testing::FacePass pass = face(four_by_three_face(), 800, 600);
    auto [sender, receiver] = make_one_shot<PreparationMessage>();
    TestSpawner spawner(TestSpawner::Mode::Thread);
    // mutable is needed because std::move(sender).send consumes the captured sender.
    spawner.spawn("startup preparation", [&, sender = std::move(sender)]() mutable {
        ThrowingRenderer renderer;
        (void)renderer.prepare(*context(pass));
        // This line is never reached, because prepare throws first.
        std::move(sender).send(PreparationMessage{PreparationMessage::Failed{"unreachable"}});
    });
    spawner.join();
    EXPECT_TRUE(receiver.try_receive().closed());
    EXPECT_THAT(capture.messages(log::Level::Error),
                ElementsAre("Worker 'startup preparation' stopped: out of texture memory"));
    (void)take_gpu_errors();  // the harness counts every error line; this one is meant
}

}  // namespace
}  // namespace vantorell::renderer
