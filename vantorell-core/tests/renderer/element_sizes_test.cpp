// The sizes of a preparation pass, whole values of formulas and frame counts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "renderer/svg/clock_box.h"
#include "renderer/svg/element/element_values.h"
#include "svg/rasterize.h"
#include "svg/render_tree.h"

namespace vantorell::renderer {
namespace {

// One row of the table: the window size, the fraction of it the clock takes, the drawing's size in
// its own units, and the ClockSizes expected back, whose first pair is the clock box and whose
// second is the content drawn inside it.
struct BoxCase {
    const char* name;
    std::uint32_t window_width;
    std::uint32_t window_height;
    float size;
    float drawing_width;
    float drawing_height;
    ClockSizes expected;
};

// As the expected values trace it, 800 x 600 at 0.9 gives a 720 x 540 box; a 400 x 300 drawing
// fills it exactly, while a 400 x 100 one is fitted by width to 720 x 720 * 100 / 400 = 180. Every
// side is at least 1, and NaN or negative fractions give that smallest box. The 499 of the
// 360-unit case is checked against the rasteriser in the next test.
TEST(ClockSizes, BoxAndContentFollowTheWindowTheFractionAndTheDrawing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The largest std::uint32_t, which both box and content are expected to saturate to when the
    // fraction is 1e30.
    constexpr std::uint32_t kMax = 4294967295u;
    const BoxCase cases[] = {
        {"800x600 at 0.9", 800, 600, 0.9f, 400, 300, {{720, 540}, {720, 540}}},
        {"a wide drawing is fitted by width", 800, 600, 0.9f, 400, 100, {{720, 540}, {720, 180}}},
        {"a side rounding below 1 is 1", 1, 1000, 0.4f, 10, 10, {{1, 400}, {1, 1}}},
        {"half a pixel rounds away from zero", 5, 5, 0.1f, 10, 10, {{1, 1}, {1, 1}}},
        {"360 units into 500 px", 500, 500, 1.0f, 360, 360, {{500, 500}, {499, 499}}},
        {"a NaN fraction gives the smallest box", 800, 600, nan, 10, 10, {{1, 1}, {1, 1}}},
        {"a negative fraction gives the smallest box", 800, 600, -2.0f, 10, 10, {{1, 1}, {1, 1}}},
        {"a huge fraction saturates", 800, 600, 1e30f, 10, 10, {{kMax, kMax}, {kMax, kMax}}},
        {"a drawing without width fits by height", 800, 600, 1.0f, 0, 300, {{800, 600}, {1, 600}}},
    };
    for (const BoxCase& c : cases) {
        EXPECT_EQ(
            clock_sizes(c.window_width, c.window_height, c.size, c.drawing_width, c.drawing_height),
            c.expected)
            << c.name;
    }
}

TEST(ClockSizes, ContentIsTheSizeOfTheRasterisedDrawing) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='360' height='250'>"
        "<rect width='360' height='250'/></svg>";
    // An odd and a one-pixel window are included, so rounding in clock_sizes and in the rasteriser
    // must agree even at the smallest sizes.
    for (const auto& [w, h] : {std::pair{500u, 500u}, {1920u, 1080u}, {7u, 3u}, {1u, 1u}}) {
        const ClockSizes sizes = clock_sizes(w, h, 0.9f, 360, 250);
        // The drawing is rasterised at the box size; the pixmap it returns must then have exactly
        // the content size, so clock_sizes predicts the rasteriser's own fitting.
        auto pixmap = svg::rasterize_svg(svg, sizes.clock.width, sizes.clock.height);
        ASSERT_TRUE(pixmap.ok()) << pixmap.error();
        EXPECT_EQ(pixmap->width(), sizes.content.width) << w << "x" << h;
        EXPECT_EQ(pixmap->height(), sizes.content.height) << w << "x" << h;
    }
}

// The expected values show whole_value truncating toward zero, mapping negatives and NaN to 0,
// clamping anything above 4294967295 to it, giving 1 for a true comparison and 0 for a colour. At
// 0:42, $minute + 0.5 gives 42. At six o'clock the divisor 6 - $hour is zero and the result is 0.
TEST(WholeValue, TruncatesAndSaturates) {
    struct Case {
        const char* formula;
        ClockTime time;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"3.99", {}, 3},
        {"-1", {}, 0},
        {"-0.5", {}, 0},
        {"math::ln(-1)", {}, 0},  // NaN
        {"5000000000", {}, 4294967295u},
        {"4294967295", {}, 4294967295u},
        {"1 lt 2", {}, 1},
        {"#ff0000", {}, 0},
        {"$minute + 0.5", {0, 42, 0, 0}, 42},
        {"60 / (6 - $hour)", {6, 0, 0, 0}, 0},  // fails at six o'clock
        {"60 / (6 - $hour)", {5, 0, 0, 0}, 60},
    };
    for (const Case& c : cases) {
        // The formulas take no variables beyond the clock's own, so the second argument is empty.
        auto value = ValueExpression::create(c.formula, {});
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_EQ(whole_value(*value, c.time), c.expected) << c.formula;
    }
}

// Builds a parsed tree with one group per space-separated id, each holding a 1 x 1 rect, followed
// every time by a rect with id r_0 and a circle with id r_1. An empty string gives only those two.
svg::RenderTree tree_with_ids(const std::string& ids) {
    std::string body;
    std::string rest = ids;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        body += "<g id='" + rest.substr(0, space) + "'><rect width='1' height='1'/></g>";
        // With no space left, find returns npos, so the substr above took the whole remainder and
        // the loop ends here.
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
    }
    auto tree =
        svg::parse_svg("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + body +
                       "<rect id='r_0' width='1' height='1'/><circle id='r_1' r='1'/></svg>");
    // A failed parse is reported here rather than asserted, because this helper returns a value.
    EXPECT_TRUE(tree.ok()) << tree.error();
    return std::move(tree).value();
}

// As the table shows, counting runs base_0, base_1, and so on until the first missing id and stops
// at 10 even when base_10 exists. It is at least 1 when base_0 is absent. The base must match up
// to the underscore, so d1_0 is no d_0. The r case counts the non-group r_0 and r_1 that
// tree_with_ids always adds.
TEST(CountDigitIds, CountsUpToTheFirstGap) {
    struct Case {
        const char* ids;
        const char* base;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"d1_0 d1_1 d1_2 d1_3 d1_4 d1_5 d1_6 d1_7 d1_8 d1_9", "d1", 10},
        {"d1_0 d1_1 d1_2 d1_3 d1_4 d1_5 d1_6 d1_7 d1_8 d1_9 d1_10", "d1", 10},
        {"d1_0 d1_1 d1_3", "d1", 2},
        {"d1_0 d1_1 d1_2 d1_3 d1_4", "d1", 5},
        {"d1_1 d1_2", "d1", 1},
        {"other", "d1", 1},
        {"", "r", 2},  // any element counts, not only groups
        {"d1_0 d1_1", "d", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count_digit_ids(tree_with_ids(c.ids), c.base), c.expected)
            << c.ids << " / " << c.base;
    }
}

}  // namespace
}  // namespace vantorell::renderer
