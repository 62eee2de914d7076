// The message screen: its layout and generated text, the picture it draws, and how it hands
// the picture to the window's pixel surface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log/capture.h"
#include "message_test_support.h"
#include "renderer/message_layout.h"
#include "renderer/message_renderer.h"
#include "svg/font_database.h"
#include "svg/png.h"

namespace vantorell::renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::FakeSurface;
using testing::FakeSurfaceState;

// Copies both entries of MESSAGE_LINES into the vector of strings that message_svg and
// MessageRenderer take.
std::vector<std::string> message_lines() {
    return {std::string(MESSAGE_LINES[0]), std::string(MESSAGE_LINES[1])};
}

// In both cases the logo side is a fifth of the height and its top three tenths of it, centred
// across: (800 − 120) / 2 = 340 and (152 − 22.4) / 2 = 64.8. The text is centred at half the
// width, and each line is 0.7 of the title size: 19.2 → 13.44, 12 → 8.4.
TEST(MessageLayout, TheWindowSizesGiveTheirLogoAndText) {
    const std::string root_800 =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" )"
        R"(font-family="sans-serif" text-anchor="middle">)";
    const std::string root_152 =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="152" height="112" )"
        R"(font-family="sans-serif" text-anchor="middle">)";
    const struct {
        std::uint32_t width, height;
        float logo_side, logo_left, logo_top;
        std::string svg;
    } cases[] = {
        {800, 600, 120, 340, 180,
         root_800 +
             R"(<text x="400" y="342.24" font-size="19.2" fill="#e0e0e0">)"
             "The screensaver cannot run on this computer</text>"
             R"(<text x="400" y="377.75998" font-size="13.440001" fill="#a0a0a0">)"
             "No graphics card is available through Vulkan, Metal or Direct3D 12.</text>"
             R"(<text x="400" y="397.91998" font-size="13.440001" fill="#a0a0a0">)"
             "This is usual in a virtual machine.</text></svg>"},
        // A small preview: the title keeps its smallest size.
        {152, 112, 22.4f, 64.8f, 33.6f,
         root_152 +
             R"(<text x="76" y="82.4" font-size="12" fill="#e0e0e0">)"
             "The screensaver cannot run on this computer</text>"
             R"(<text x="76" y="104.6" font-size="8.4" fill="#a0a0a0">)"
             "No graphics card is available through Vulkan, Metal or Direct3D 12.</text>"
             R"(<text x="76" y="117.2" font-size="8.4" fill="#a0a0a0">)"
             "This is usual in a virtual machine.</text></svg>"},
    };
    // Consecutive body baselines are 1.5 line sizes apart: 377.76 + 1.5 × 13.44 = 397.92, and
    // 104.6 + 1.5 × 8.4 = 117.2.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const MessageLayout layout = layout_message(c.width, c.height);
        EXPECT_FLOAT_EQ(layout.logo_side, c.logo_side);
        EXPECT_FLOAT_EQ(layout.logo_left, c.logo_left);
        EXPECT_FLOAT_EQ(layout.logo_top, c.logo_top);
        EXPECT_EQ(message_svg(c.width, c.height, MESSAGE_TITLE, message_lines()), c.svg);
    }
}

TEST(MessageLogo, IsASquarePngOf512Pixels) {
    auto logo = svg::decode_png(LOGO_PNG);
    ASSERT_TRUE(logo.ok()) << logo.error();
    EXPECT_EQ(logo->width(), 512u);
    EXPECT_EQ(logo->height(), 512u);
}

// Written with the fewest digits that read back as the same float: 13.440001f needs all its
// digits. Large values are spelled out in full, as 1e10f shows.
TEST(MessageLayout, NumbersAreWrittenShortestAndWithoutExponent) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {400.0f, "400"},           {19.2f, "19.2"},  {13.440001f, "13.440001"},
        {0.5f, "0.5"},             {12.0f, "12"},    {1e10f, "10000000000"},
        {1073741824.0f, "1073741824"}, {0.0001f, "0.0001"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortest_float_text(c.value), c.text);
}

// Only & and < are replaced; > and quotes stay as they are. Text that is already escaped gets
// escaped again, so "&lt;" becomes "&amp;lt;".
TEST(MessageLayout, OnlyAmpersandAndLessThanAreEscaped) {
    EXPECT_EQ(escape_message_text(R"(a & b < c > d "e" 'f' &lt;)"),
              R"(a &amp; b &lt; c > d "e" 'f' &amp;lt;)");
    const std::string svg = message_svg(800, 600, "Tom & <Jerry>", {"x<y"});
    EXPECT_NE(svg.find(">Tom &amp; &lt;Jerry></text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">x&lt;y</text>"), std::string::npos) << svg;
}

// Pixels are 0xRRGGBB in a 32-bit word, the form that is_grey unpacks.
constexpr std::uint32_t BLACK = 0x000000;

bool is_lit(std::uint32_t pixel) { return pixel != BLACK; }

bool is_grey(std::uint32_t pixel) {
    const std::uint32_t r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
    return r == g && g == b;
}

// The first and last lit column of rows [top, bottom), or nothing when all are black.
std::optional<std::pair<std::uint32_t, std::uint32_t>> lit_columns(const MessageRenderer& m,
                                                                   std::uint32_t top,
                                                                   std::uint32_t bottom) {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> columns;
    for (std::uint32_t y = top; y < bottom; ++y) {
        for (std::uint32_t x = 0; x < m.width(); ++x) {
            // Pixels are stored row after row; y is widened to size_t before the multiply.
            if (!is_lit(m.pixels()[std::size_t{y} * m.width() + x])) continue;
            if (!columns) columns.emplace(x, x);
            columns->first = std::min(columns->first, x);
            columns->second = std::max(columns->second, x);
        }
    }
    return columns;
}

class MessageRendererTest : public ::testing::Test {
protected:
    // The fonts are pinned once for the whole suite; the first renderer test checks that no more
    // faces than those were loaded.
    static void SetUpTestSuite() { testing::pin_fonts(); }

    std::unique_ptr<MessageRenderer> make(std::uint32_t width, std::uint32_t height,
                                          std::string title = std::string(MESSAGE_TITLE),
                                          std::vector<std::string> lines = message_lines(),
                                          std::span<const std::uint8_t> logo = LOGO_PNG) {
        // The FakeSurface shares surface_ with the fixture, so the resizes, buffers and presents
        // it records can be read after the renderer owns it.
        return MessageRenderer::create_on(std::make_unique<FakeSurface>(surface_),
                                          {width, height}, std::move(title), std::move(lines),
                                          logo);
    }
    std::vector<std::string> warnings() const { return capture_.messages(log::Level::Warn); }
    static std::uint32_t at(const MessageRenderer& m, std::uint32_t x, std::uint32_t y) {
        return m.pixels()[std::size_t{y} * m.width() + x];
    }

    log::LogCapture capture_;
    std::shared_ptr<FakeSurfaceState> surface_ = std::make_shared<FakeSurfaceState>();
};

TEST_F(MessageRendererTest, BlackGroundLogoAboveTheMiddleAndGreyTextBelowIt) {
    const auto message = make(800, 600);
    EXPECT_THAT(warnings(), IsEmpty());
    ASSERT_EQ(message->pixels().size(), 800u * 600u);
    // Creation sizes the surface once; the resize test below counts from this entry.
    EXPECT_THAT(surface_->resizes, ElementsAre(std::pair{800u, 600u}));
    EXPECT_EQ(message->next_redraw(), std::nullopt);

    // The logo fills the square (340, 180) to (460, 300): its tile inside, black around it.
    EXPECT_EQ(at(*message, 0, 0), BLACK);
    EXPECT_EQ(at(*message, 799, 599), BLACK);
    EXPECT_TRUE(is_lit(at(*message, 400, 240)));
    EXPECT_TRUE(is_lit(at(*message, 346, 240)));
    EXPECT_TRUE(is_lit(at(*message, 454, 240)));
    EXPECT_TRUE(is_lit(at(*message, 400, 185)));
    EXPECT_EQ(at(*message, 336, 240), BLACK);
    EXPECT_EQ(at(*message, 464, 240), BLACK);
    EXPECT_EQ(at(*message, 400, 176), BLACK);
    EXPECT_EQ(lit_columns(*message, 0, 178), std::nullopt);

    // Nothing between the logo and the title; grey text at the three baselines.
    EXPECT_EQ(lit_columns(*message, 302, 320), std::nullopt);
    // 342, 377 and 397 are the layout's baselines, truncated; the rows searched are the 8 above
    // each one.
    for (const std::uint32_t baseline : {342u, 377u, 397u}) {
        const auto columns = lit_columns(*message, baseline - 8, baseline);
        ASSERT_TRUE(columns.has_value()) << baseline;
        // Centred on the middle column.
        EXPECT_NEAR((columns->first + columns->second) / 2.0, 400.0, 6.0) << baseline;
    }
    EXPECT_GT(lit_columns(*message, 330, 343)->second - lit_columns(*message, 330, 343)->first,
              200u);
    EXPECT_EQ(lit_columns(*message, 405, 600), std::nullopt);
    // Below row 320 only text is drawn, and it is all grey or black; the logo lies above this
    // band.
    for (std::uint32_t y = 320; y < 600; ++y) {
        for (std::uint32_t x = 0; x < 800; ++x) {
            ASSERT_TRUE(is_grey(at(*message, x, y))) << x << "," << y;
        }
    }
    // The layout ran with the pinned fonts alone.
    EXPECT_LT(svg::shared_font_database()->face_count(), 20u);
}

// 150 W at 19.2 pixels would far exceed 800, so the text is scaled to 90 % of the width, 720
// pixels, spanning 40 to 760. The scaling is about the baseline, so nothing is lit below it.
TEST_F(MessageRendererTest, TextWiderThanNinetyPercentShrinksNarrowTextStays) {
    const auto wide = make(800, 600, std::string(150, 'W'), {});
    EXPECT_THAT(warnings(), IsEmpty());
    const auto columns = lit_columns(*wide, 300, 360);
    ASSERT_TRUE(columns.has_value());
    EXPECT_NEAR(columns->first, 40.0, 3.0);   // 5 % of the width on each side
    EXPECT_NEAR(columns->second, 760.0, 3.0);
    // Shrunk about the title's anchor: the baseline stays.
    EXPECT_EQ(lit_columns(*wide, 343, 600), std::nullopt);
    EXPECT_TRUE(lit_columns(*wide, 336, 343).has_value());

    const auto narrow = make(800, 600, "WW", {});
    const auto narrow_columns = lit_columns(*narrow, 300, 360);
    ASSERT_TRUE(narrow_columns.has_value());
    // Two W at 19.2 pixels: about 36 pixels wide, not spread over the window.
    EXPECT_LT(narrow_columns->second - narrow_columns->first, 45u);
    EXPECT_GT(narrow_columns->second - narrow_columns->first, 25u);
}

TEST_F(MessageRendererTest, TextWithAmpersandAndLessThanIsLaidOut) {
    const auto message = make(800, 600, "Tom & <Jerry>", {"a < b && c > d"});
    EXPECT_THAT(warnings(), IsEmpty());
    EXPECT_TRUE(lit_columns(*message, 330, 343).has_value());
    EXPECT_TRUE(lit_columns(*message, 368, 378).has_value());
}

// A size with a zero side, or the current size, is ignored: the surface keeps only its resize from
// creation, and the pixels stay byte for byte.
TEST_F(MessageRendererTest, AResizeToZeroOrTheSameSizeChangesNothing) {
    const auto message = make(800, 600);
    const std::vector<std::uint32_t> before = message->pixels();
    const std::pair<std::uint32_t, std::uint32_t> unchanged[] = {{0, 600}, {800, 0}, {0, 0},
                                                                 {800, 600}};
    for (const auto& [width, height] : unchanged) {
        message->resize(width, height);
        EXPECT_EQ(message->width(), 800u);
        EXPECT_EQ(message->height(), 600u);
    }
    EXPECT_EQ(message->pixels(), before);
    EXPECT_EQ(surface_->resizes.size(), 1u);

    message->resize(640, 480);
    EXPECT_EQ(message->width(), 640u);
    EXPECT_EQ(message->height(), 480u);
    EXPECT_EQ(message->pixels().size(), 640u * 480u);
    EXPECT_THAT(surface_->resizes, ElementsAre(std::pair{800u, 600u}, std::pair{640u, 480u}));
}

// The bytes start like a PNG signature and then break off. The failure is only a warning: the text
// is drawn and the logo's region stays black.
TEST_F(MessageRendererTest, ALogoThatDoesNotDecodeWarnsOnceAndTheTextIsStillDrawn) {
    const std::uint8_t broken[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    const auto message = make(800, 600, std::string(MESSAGE_TITLE), message_lines(), broken);
    const auto all = warnings();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_THAT(all[0], StartsWith("Could not decode the logo: "));
    EXPECT_GT(all[0].size(), std::string("Could not decode the logo: ").size());
    EXPECT_EQ(lit_columns(*message, 0, 320), std::nullopt);  // no logo
    EXPECT_TRUE(lit_columns(*message, 330, 343).has_value());  // the title
}

// The refused size is not taken on: width and pixels keep the last good layout, and the surface's
// reason is passed on in the warning.
TEST_F(MessageRendererTest, ASizeTheSurfaceRefusesKeepsTheLastLayout) {
    const auto message = make(800, 600);
    const std::vector<std::uint32_t> before = message->pixels();
    surface_->refuse_resize = "a surface of 2147483648x10 is too large";
    message->resize(2147483648u, 10);
    EXPECT_THAT(warnings(), ElementsAre("Could not resize the message surface: a surface of "
                                        "2147483648x10 is too large"));
    EXPECT_EQ(message->width(), 800u);
    EXPECT_EQ(message->pixels(), before);
}

// The asked-for size is recorded, yet no pixels are kept, and render then neither asks the surface
// for a buffer nor presents. A zero size behaves the same way.
TEST_F(MessageRendererTest, ASizeTooLargeForAnImageShowsNothing) {
    const auto message = make(40000, 2);
    EXPECT_EQ(message->width(), 40000u);
    EXPECT_TRUE(message->pixels().empty());
    message->render({});
    EXPECT_EQ(surface_->buffers, 0);
    EXPECT_EQ(surface_->presents, 0);

    const auto unsized = make(0, 0);
    EXPECT_TRUE(unsized->pixels().empty());
    unsized->render({});
    EXPECT_EQ(surface_->buffers, 0);
}

TEST_F(MessageRendererTest, RenderCopiesEachRowAndPresents) {
    // Each row of the buffer gets 12 extra bytes. Render copies only 152 × 4 bytes per row, so the
    // first padding byte of each row, and the buffer's last byte, must keep GUARD.
    surface_->extra_pitch = 12;  // rows padded beyond the pixels
    const auto message = make(152, 112);
    message->render({});
    EXPECT_EQ(surface_->presents, 1);
    EXPECT_THAT(warnings(), IsEmpty());
    for (std::uint32_t y = 0; y < 112; ++y) {
        for (std::uint32_t x = 0; x < 152; ++x) {
            ASSERT_EQ(surface_->pixel(x, y), at(*message, x, y)) << x << "," << y;
        }
        const std::size_t padding = std::size_t{y} * surface_->buffer_pitch() + 152 * 4;
        ASSERT_EQ(surface_->bytes[padding], FakeSurfaceState::GUARD) << y;
    }
    EXPECT_EQ(surface_->bytes.back(), FakeSurfaceState::GUARD);
}

// Each case gives a buffer that differs in size, row pitch or pixel format from the 152 by 112
// picture. Render must write nothing, present nothing and warn once; capture_ is cleared per case
// so each case's warning is counted alone.
TEST_F(MessageRendererTest, ABufferOfAnotherShapeIsNeverWrittenTo) {
    const auto message = make(152, 112);
    const struct {
        const char* name;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
        std::optional<std::size_t> pitch;
        bool xrgb;
    } cases[] = {
        {"narrower", std::pair{151u, 112u}, std::nullopt, true},
        {"taller", std::pair{152u, 113u}, std::nullopt, true},
        {"shorter", std::pair{152u, 111u}, std::nullopt, true},
        {"rows too short", std::nullopt, 151u * 4, true},
        {"another pixel format", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture_.clear();
        surface_->buffer_size = c.size;
        surface_->pitch = c.pitch;
        surface_->xrgb = c.xrgb;
        message->render({});
        EXPECT_TRUE(surface_->untouched());
        EXPECT_EQ(surface_->presents, 0);
        ASSERT_EQ(warnings().size(), 1u);
        EXPECT_THAT(warnings()[0], StartsWith("Could not show the message: "));
    }
}

TEST_F(MessageRendererTest, AFailedPresentWarnsAndTheNextFrameTriesAgain) {
    const auto message = make(152, 112);
    // The fake counts the failed present as well, so presents reaches 2 after the retry while only
    // one warning is logged.
    surface_->present_error = "the window is gone";
    message->render({});
    EXPECT_THAT(warnings(), ElementsAre("Could not show the message: the window is gone"));
    surface_->present_error.reset();
    message->render({});
    EXPECT_EQ(surface_->presents, 2);
    EXPECT_EQ(warnings().size(), 1u);
}

// A window the SDL presenter cannot draw into.
class OtherWindow final : public ClockWindow {
public:
    // A window id of 1 with an empty display handle: nothing that the SDL presenter can draw into.
    Result<NativeWindowHandle> window_handle() const override { return NativeWindowHandle{1}; }
    Result<NativeDisplayHandle> display_handle() const override { return NativeDisplayHandle{}; }
    WindowSize inner_size() const override { return {64, 48}; }
    double scale_factor() const override { return 1.0; }
};

// A window that cannot be drawn into gives a Fatal error, unlike the NoGpu error for a surface
// that fails during GPU set-up.
TEST(MessageRendererCreate, AWindowWithoutADrawingSurfaceIsFatal) {
    auto created = MessageRenderer::create(std::make_shared<OtherWindow>(),
                                           std::string(MESSAGE_TITLE), message_lines());
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().kind, CreateError::Kind::Fatal);
    EXPECT_EQ(created.error().text(),
              "Failed to create the drawing surface: the window is not an SDL window");
}

}  // namespace
}  // namespace vantorell::renderer
