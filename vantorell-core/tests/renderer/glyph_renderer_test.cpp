// Glyph sets: layout at a marker, sharing per pass, and cross-fades read back at set instants.

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <new>

#include "element_fixture.h"
#include "monotonic_clock.h"
#include "renderer/svg/element/glyph_renderer.h"

namespace vantorell::renderer {
namespace {

using namespace std::chrono_literals;
using testing::ElementTest;
using testing::FacePass;
using testing::Rgba;

GlyphImage glyph(svg::Point ink_min, svg::Point ink_max, svg::Point origin, std::uint32_t width,
                 std::uint32_t height) {
    return GlyphImage{ink_min, ink_max, origin, {width, height}, TextureBinding{}};
}

// The layout maps the marker to window pixels as position × scale + offset, here (100 × 2 + 10,
// 100 × 2 + 20) = (210, 220). Horizontally the scaled middle of each glyph's ink lands on that x.
// Vertically each rectangle's top is the marker's y minus (center_y − origin y) × scale: glyph 0
// gives 220 − (30 − 10) × 2 = 180, and glyph 1 gives 220 − (30 − 20) × 2 = 200.
TEST(GlyphLayout, InkMiddleOnTheMarkersXAndTheSetsCentreOnItsY) {
    GlyphSet set;
    set.scale = 2.0f;
    set.offset = {10.0f, 20.0f};
    // Glyph 0: a narrow ink (x 6 to 8) in a 10-unit box, ink y 10 to 50.
    set.glyphs.push_back(glyph({6, 10}, {8, 50}, {0, 10}, 20, 80));
    // Glyph 1: a full-width ink, y 20 to 40 (shorter).
    set.glyphs.push_back(glyph({0, 20}, {10, 40}, {0, 20}, 20, 40));
    // Set by hand to the middle of the span from the highest ink top (10) to the lowest ink bottom
    // (50). build_glyph_set would derive the same value.
    set.center_y = 30.0f;

    const std::vector<GlyphRect> rects = layout_glyph_rects(set, {100.0f, 100.0f});
    ASSERT_EQ(rects.size(), 2u);
    // The marker is at window pixel (210, 220).
    EXPECT_EQ(rects[0], (GlyphRect{196, 180, 20, 80}));  // ink middle 196 + 14 = 210
    EXPECT_EQ(rects[1], (GlyphRect{200, 200, 20, 40}));  // box middle 200 + 10 = 210
    EXPECT_EQ(rects[0].y + 40, 220);                     // both vertical middles on 220
    EXPECT_EQ(rects[1].y + 20, 220);
}

// Window coordinates too large for int32 clamp to its limits instead of wrapping, and NaN becomes
// 0. Rounding is half away from zero.
TEST(GlyphLayout, FarOffMarkersSaturate) {
    GlyphSet set;
    set.scale = 1.0f;
    set.glyphs.push_back(glyph({0, 0}, {10, 10}, {0, 0}, 10, 10));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::array<float, 2> position;
        std::int32_t x, y;
    };
    // 2147483520 is exactly representable as a float and fits int32, so it passes through
    // unchanged. In the last case x is −2.5 minus the ink middle 5, so −7.5, which rounds to −8.
    const Case cases[] = {
        {{1e30f, -1e30f},
         std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::min()},
        {{nan, 2147483520.0f}, 0, 2147483520},
        {{-2.5f, 2.5f}, -8, 3},  // half away from zero: -7.5 -> -8, 2.5 -> 3
    };
    for (const Case& c : cases) {
        const GlyphRect rect = layout_glyph_rects(set, c.position)[0];
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
    }
    // A rectangle at the far edge keeps its width: its right side lies beyond its left.
    const std::int32_t far = std::numeric_limits<std::int32_t>::max();
    // The right and bottom edges are passed as int64 beyond int32 max. The quad must still have
    // non-negative width, with its right x staying positive rather than wrapping to a negative
    // value.
    const QuadVertices quad =
        glyph_rect_quad(far, far, std::int64_t{far} + 10, std::int64_t{far} + 10, {100, 100});
    EXPECT_GE(quad[1].position[0], quad[0].position[0]);
    EXPECT_LE(quad[0].position[1], quad[3].position[1]);
    EXPECT_GT(quad[1].position[0], 0.0f);
}

// FadeDuration counts milliseconds: 150 ms of 300 gives 0.5. A zero duration is finished at once
// with progress 1. Negative elapsed time clamps to progress 0. "finished" compares exact times,
// not the float progress.
TEST(GlyphFadeTime, ProgressAndEnd) {
    const FadeDuration forever{std::numeric_limits<std::uint64_t>::max()};
    struct Case {
        std::chrono::nanoseconds elapsed;
        FadeDuration fade;
        float progress;
        bool finished;
    };
    const Case cases[] = {
        {0ns, FadeDuration{0}, 1.0f, true},
        {5ms, FadeDuration{0}, 1.0f, true},
        {0ns, FadeDuration{300}, 0.0f, false},
        {150ms, FadeDuration{300}, 0.5f, false},
        {299999999ns, FadeDuration{300}, 1.0f, false},  // progress rounds to 1 in floats
        {300ms, FadeDuration{300}, 1.0f, true},
        {2500ms, FadeDuration{1500}, 1.0f, true},
        {-5ns, FadeDuration{300}, 0.0f, false},
        {std::chrono::nanoseconds::max(), forever, 0.0f, false},
        {1h, forever, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fade_progress(c.elapsed, c.fade), c.progress, 1e-6f) << c.elapsed.count();
        EXPECT_EQ(fade_finished(c.elapsed, c.fade), c.finished) << c.elapsed.count();
    }
}

// The cache is const here, so get_or_build works on a const object. A prefix already built returns
// its stored set without calling the builder again. A failed build stores nothing, so the next
// call for that prefix builds again: that is why builds reaches 4 while size stays 2.
TEST(GlyphSetCache, BuildsOncePerPrefixAndCachesNoFailure) {
    const GlyphSetCache cache;
    int builds = 0;
    const auto build = [&]() -> Result<GlyphSet> {
        ++builds;
        return GlyphSet{};
    };
    const auto first = cache.get_or_build("dg", build);
    const auto again = cache.get_or_build("dg", build);
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(*first, *again);
    EXPECT_EQ(builds, 1);
    // Prefixes compare byte for byte.
    ASSERT_TRUE(cache.get_or_build("DG", build).ok());
    EXPECT_EQ(builds, 2);

    const auto failing = [&]() -> Result<GlyphSet> {
        ++builds;
        return make_error("Element 'x_0' not found in SVG");
    };
    EXPECT_EQ(cache.get_or_build("x", failing).error(), "Element 'x_0' not found in SVG");
    EXPECT_EQ(cache.get_or_build("x", failing).error(), "Element 'x_0' not found in SVG");
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(cache.size(), 2u);
}

// A builder that throws lets the exception through. From then on every call fails with the
// poisoned error, even for a prefix never asked before.
TEST(GlyphSetCache, ABuildThatThrowsPoisonsTheCache) {
    const GlyphSetCache cache;
    EXPECT_THROW(
        (void)cache.get_or_build("dg", []() -> Result<GlyphSet> { throw std::bad_alloc(); }),
        std::bad_alloc);
    const auto after = cache.get_or_build("other", [] { return Result<GlyphSet>(GlyphSet{}); });
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.error(), "Glyph set cache is poisoned");
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
// Fully transparent: what a pixel reads where no glyph is drawn.
constexpr Rgba kNothing{0, 0, 0, 0};

// 100 x 100: glyphs dg_0 (red), dg_1 (blue), dg_2 (green), each a 20-unit square.
std::string glyph_face(bool with_first = true) {
    // Each glyph is a 20 × 20 square at x = 20 × index and y 0, so every glyph's ink middle is 10
    // units from its own left edge. Without the first glyph, only dg_1 and dg_2 exist.
    std::string svg = testing::svg_open(100, 100);
    const char* colours[] = {"#ff0000", "#0000ff", "#00ff00"};
    for (int i = with_first ? 0 : 1; i < 3; ++i) {
        svg += fmt::format("<g id='dg_{}'><rect x='{}' width='20' height='20' fill='{}'/></g>", i,
                           20 * i, colours[i]);
    }
    return svg + "</svg>";
}

ClockElement glyph_element(std::string id, ValueExpression value, std::optional<FadeDuration> fade,
                           DrawingPoint position = {50, 50}) {
    // The glyph ids are the prefix "dg" with "_0", "_1" and so on appended. The fade is left empty
    // when the element should switch glyphs without a cross-fade.
    GlyphPlacement placement{"dg", "marker", position, fade};
    return testing::sprite_element(std::move(id), std::move(value), std::move(placement));
}

class GlyphTest : public ElementTest {
protected:
    // Renderers given this clock read time only from it, so the tests move time forward with
    // advance() alone.
    std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>(MonotonicClock::Instant(1h));

    // Draws one frame with the third ClockTime field set to `second` and reads the pixel at (50,
    // 50), which is the default marker position.
    Rgba middle(const FacePass& pass, GlyphRenderer& glyphs, std::uint32_t second) {
        return draw_frame(pass, {&glyphs}, ClockTime{0, 0, second, 0}).at(50, 50);
    }
};

// Both renderers use the same context, so the second reuses the first's set: the cache holds one
// entry. The set keeps nine fade bind groups for its three glyphs (3 × 3). Each rectangle is the
// 20-unit square centred on its marker: (30, 50) gives x 20 and y 50 − 10 = 40.
TEST_F(GlyphTest, OneSetPerPrefixAndPass) {
    const FacePass pass = face(glyph_face(), 100, 100);
    const auto ctx = context(pass);
    GlyphRenderer first(glyph_element("h1", formula("0"), std::nullopt, {30, 50}));
    GlyphRenderer second(glyph_element("h2", formula("0"), FadeDuration{300}, {70, 50}));
    ASSERT_TRUE(first.prepare(*ctx).ok());
    ASSERT_TRUE(second.prepare(*ctx).ok());
    EXPECT_EQ(first.glyph_set(), second.glyph_set());
    EXPECT_EQ(ctx->glyph_cache.size(), 1u);
    ASSERT_EQ(first.glyph_set()->glyphs.size(), 3u);
    EXPECT_EQ(first.glyph_set()->fade_bind_groups.size(), 9u);
    EXPECT_EQ(first.rects()[0], (GlyphRect{20, 40, 20, 20}));
    EXPECT_EQ(second.rects()[0], (GlyphRect{60, 40, 20, 20}));
    EXPECT_FALSE(first.has_fade_resources());
    EXPECT_TRUE(second.has_fade_resources());

    // A new pass builds a new set.
    GlyphRenderer third(glyph_element("h3", formula("0"), std::nullopt));
    // A fresh context has its own empty cache, so the same pass builds a second set.
    ASSERT_TRUE(third.prepare(*context(pass)).ok());
    EXPECT_NE(third.glyph_set(), first.glyph_set());
}

TEST_F(GlyphTest, TheSetsCentreSpansTheHighestInkTopAndTheLowestInkBottom) {
    struct Ink {
        int top;
        int height;
    };
    struct Case {
        const char* label;
        std::vector<Ink> glyphs;  // dg_0, dg_1, ...: drawing units, at scale 1
        float center_y;
    };
    // The second case spans tops 10 to bottoms 30 and 60, giving (10 + 60) / 2 = 35. The third
    // spans the top 5 of dg_1 and the bottom 70 of dg_2, giving 37.5. The outer glyphs set neither
    // end.
    const Case cases[] = {
        {"one glyph", {{10, 20}}, 20.0f},
        {"the top from one glyph, the bottom from the other", {{10, 20}, {20, 40}}, 35.0f},
        {"both ends from glyphs in the middle", {{30, 10}, {5, 30}, {25, 45}, {32, 2}}, 37.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string svg = testing::svg_open(100, 100);
        for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
            svg += fmt::format("<g id='dg_{}'><rect x='{}' y='{}' width='8' height='{}'/></g>", i,
                               10 * i, c.glyphs[i].top, c.glyphs[i].height);
        }
        const FacePass pass = face(svg + "</svg>", 100, 100);
        const auto set = build_glyph_set(*context(pass), "dg");
        ASSERT_TRUE(set.ok()) << set.error();
        EXPECT_EQ(set->center_y, c.center_y);
        // Every glyph keeps that centre on the marker's y of 50.
        const std::vector<GlyphRect> rects = layout_glyph_rects(*set, {50.0f, 50.0f});
        ASSERT_EQ(rects.size(), c.glyphs.size());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // For example, in the third case dg_0 gives 50 − 37.5 + 30 = 42.5, which lround makes
            // 43.
            EXPECT_EQ(rects[i].y, std::lround(50.0f - c.center_y + c.glyphs[i].top)) << i;
        }
    }
}

TEST_F(GlyphTest, AMissingFirstGlyphFailsAndIsNotCached) {
    const FacePass pass = face(glyph_face(false), 100, 100);
    const auto ctx = context(pass);
    // Each pass of the loop uses a new renderer on the same context. Because the failure was not
    // cached, the second renderer builds again and fails with the same error. The renderer keeps
    // no set and draws nothing.
    for (const char* id : {"h1", "h2"}) {
        GlyphRenderer glyphs(glyph_element(id, formula("0"), std::nullopt));
        const auto prepared = glyphs.prepare(*ctx);
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error(), "Element 'dg_0' not found in SVG");
        EXPECT_EQ(ctx->glyph_cache.size(), 0u);
        EXPECT_EQ(glyphs.glyph_set(), nullptr);
        EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 0), kNothing));
    }
}

TEST_F(GlyphTest, AFadeMixesBothGlyphsByTheInjectedClock) {
    const FacePass pass = face(glyph_face(), 100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"), FadeDuration{300}), clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());

    // The first update starts no fade.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 0), kRed));
    EXPECT_FALSE(glyphs.needs_continuous_redraw());

    // The change to second 1 starts a fade at the clock's current instant. At progress 0 only red
    // shows, but continuous redraw is now requested.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 1), kRed));  // progress 0
    EXPECT_TRUE(glyphs.needs_continuous_redraw());
    EXPECT_EQ(glyphs.last_progress(), 0.0f);

    clock_->advance(150ms);
    // Halfway through the 300 ms fade, red and blue mix to about 128 each.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 1), Rgba{128, 0, 128, 255}, 1));
    EXPECT_EQ(glyphs.last_progress(), 0.5f);

    clock_->advance(150ms);
    // At the full 300 ms the fade has finished: blue alone is drawn, the fade state is cleared,
    // and redraws stop.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 1), kBlue));
    EXPECT_FALSE(glyphs.needs_continuous_redraw());
    EXPECT_FALSE(glyphs.fade_start().has_value());
}

TEST_F(GlyphTest, ASecondChangeRestartsTheFadeFromTheGlyphShown) {
    const FacePass pass = face(glyph_face(), 100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"), FadeDuration{300}), clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());
    middle(pass, glyphs, 0);
    middle(pass, glyphs, 1);
    clock_->advance(100ms);
    // Red is no longer drawn: the fade goes from blue to green, starting now.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 2), kBlue));
    ASSERT_TRUE(glyphs.fade_start().has_value());
    EXPECT_EQ(glyphs.fade_start()->fade_from, 1u);
    clock_->advance(150ms);
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 2), Rgba{0, 128, 128, 255}, 1));
}

TEST_F(GlyphTest, AFadeCoversBothRectangles) {
    // dg_0 is 40 units wide, dg_1 10: both centred on the marker at (50, 50).
    const FacePass pass =
        face(testing::svg_open(100, 100) +
                 "<g id='dg_0'><rect width='40' height='20' fill='#ff0000'/></g>"
                 "<g id='dg_1'><rect width='10' height='20' fill='#0000ff'/></g></svg>",
             100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"), FadeDuration{300}), clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());
    // Each rectangle is centred on x 50: dg_0 spans 30 to 70 and dg_1 spans 45 to 55. Both are 20
    // high, so y = 50 − 10 = 40.
    EXPECT_EQ(glyphs.rects()[0], (GlyphRect{30, 40, 40, 20}));
    EXPECT_EQ(glyphs.rects()[1], (GlyphRect{45, 40, 10, 20}));
    draw_frame(pass, {&glyphs}, ClockTime{0, 0, 0, 0});
    clock_->advance(150ms);  // a fade starts at the change, whatever time it is
    draw_frame(pass, {&glyphs}, ClockTime{0, 0, 1, 0});
    clock_->advance(150ms);
    const testing::Pixels half = draw_frame(pass, {&glyphs}, ClockTime{0, 0, 1, 0});
    // Where only the old glyph lies it fades out alone; where both lie they mix.
    EXPECT_TRUE(testing::near_colour(half.at(35, 50), Rgba{128, 0, 0, 128}, 1));
    EXPECT_TRUE(testing::near_colour(half.at(50, 50), Rgba{128, 0, 128, 255}, 1));
    EXPECT_TRUE(testing::near_colour(half.at(25, 50), kNothing));
}

TEST_F(GlyphTest, WithoutAFadeTheGlyphSwitchesAtTheNextFrame) {
    const FacePass pass = face(glyph_face(), 100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"), std::nullopt), clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 0), kRed));
    // Without a fade the new glyph replaces the old one in the same frame, and no redraw is
    // requested.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 1), kBlue));
    EXPECT_FALSE(glyphs.needs_continuous_redraw());
    // Values beyond the last glyph show the last one.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 12), kGreen));
    // Outside its rectangle a glyph draws nothing.
    EXPECT_TRUE(testing::near_colour(draw_frame(pass, {&glyphs}).at(30, 50), kNothing));
}

TEST_F(GlyphTest, AZeroFadeShowsTheNewGlyphAtOnceForOneFrame) {
    const FacePass pass = face(glyph_face(), 100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"), FadeDuration{0}), clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());
    middle(pass, glyphs, 0);
    // A zero duration reaches progress 1 on the frame of the change, but the fade state lives
    // until the next frame clears it.
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 1), kBlue));
    EXPECT_EQ(glyphs.last_progress(), 1.0f);
    EXPECT_TRUE(glyphs.fade_start().has_value());
    middle(pass, glyphs, 1);
    EXPECT_FALSE(glyphs.fade_start().has_value());
}

TEST_F(GlyphTest, TheLongestFadeNeverEnds) {
    const FacePass pass = face(glyph_face(), 100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"),
                                       FadeDuration{std::numeric_limits<std::uint64_t>::max()}),
                         clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());
    middle(pass, glyphs, 0);
    middle(pass, glyphs, 1);
    // One hundred years in nanoseconds (about 3.2e18) still fits int64. Against the largest
    // duration, progress stays near 0, so red still shows and redraws never stop.
    clock_->advance(std::chrono::hours(24 * 365 * 100));
    EXPECT_TRUE(testing::near_colour(middle(pass, glyphs, 1), kRed, 1));
    EXPECT_TRUE(glyphs.needs_continuous_redraw());
}

TEST_F(GlyphTest, APassEndsARunningFadeAndKeepsTheGlyph) {
    const FacePass pass = face(glyph_face(), 100, 100);
    GlyphRenderer glyphs(glyph_element("h1", formula("$second"), FadeDuration{300}), clock_);
    ASSERT_TRUE(glyphs.prepare(*context(pass)).ok());
    middle(pass, glyphs, 0);
    middle(pass, glyphs, 1);
    const FacePass larger = face(glyph_face(), 200, 200);
    // Preparing against a new pass drops any running fade but keeps the current glyph index. In
    // the 200 × 200 face, the marker at (50, 50) lands on pixel (100, 100).
    ASSERT_TRUE(glyphs.prepare(*context(larger)).ok());
    EXPECT_FALSE(glyphs.fade_start().has_value());
    EXPECT_EQ(glyphs.current(), 1u);
    EXPECT_TRUE(testing::near_colour(
        draw_frame(larger, {&glyphs}, ClockTime{0, 0, 1, 0}).at(100, 100), kBlue));
    EXPECT_FALSE(glyphs.needs_continuous_redraw());
}

}  // namespace
}  // namespace vantorell::renderer
