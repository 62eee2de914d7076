/*
 * Tests parse_transform_list and inverse through a local affine map, x' = sx·x + kx·y + tx and y'
 * = ky·x + sy·y + ty. Each case is judged by where it sends the point (10, 20), not by the fields
 * it sets.
 */
#include "svg/transform_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vantorell::svg {
namespace {

struct Mapped {
    float x;
    float y;
};

Mapped map(const Transform& t, float x, float y) {
    return {t.sx * x + t.kx * y + t.tx, t.ky * x + t.sy * y + t.ty};
}

// Where the list maps the point (10, 20), as the SVG library reads each form.
TEST(TransformList, MapsAsWritten) {
    struct Case {
        std::string text;
        Mapped mapped;
    };
    // In translate(5-3) the minus sign starts a second number. rotate(90 10 0) turns about (10,
    // 0): the offset (0, 20) becomes (-20, 0), and adding the centre gives (-10, 0).
    const std::vector<Case> cases = {
        {"", {10, 20}},
        {"translate(5)", {15, 20}},
        {"translate(5,-3)", {15, 17}},
        {"translate(5-3)", {15, 17}},
        {"scale(2)", {20, 40}},
        {"scale(2 .5)", {20, 10}},
        {"rotate(90)", {-20, 10}},
        {"rotate(90 10 0)", {-10, 0}},
        {"skewX(45)", {30, 20}},
        {"skewY(45)", {10, 30}},
        {"matrix(1 0 0 1 3 4)", {13, 24}},
        // The first written applies last.
        {"translate(100 0) scale(2)", {120, 40}},
        {" translate(100,0) ,scale(2) ", {120, 40}},
        {"scale(2)translate(100)", {220, 40}},
        {"translate(+1e1 0)", {20, 20}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_transform_list(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        const Mapped m = map(*parsed, 10, 20);
        EXPECT_NEAR(m.x, c.mapped.x, 1e-4) << c.text;
        EXPECT_NEAR(m.y, c.mapped.y, 1e-4) << c.text;
    }
    // Each of these must be refused as a whole: an unclosed or unknown function, a wrong argument
    // count, a NaN, or text left after a valid item.
    for (const std::string text : {"translate(1", "shift(1)", "scale()", "rotate(1 2)",
                                   "matrix(1 2 3)", "translate(1 2 3)", "scale(nan)",
                                   "translate(1) x"}) {
        EXPECT_FALSE(parse_transform_list(text).has_value()) << text;
    }
}

TEST(TransformList, InverseUndoesTheMap) {
    // The list mixes all four kinds of step, a negative scale included; mapping (10, 20) forward
    // and then through the inverse must return it within 1e-4.
    const auto t = parse_transform_list("translate(7 -3) rotate(30) scale(2 -0.5) skewX(10)");
    ASSERT_TRUE(t.has_value());
    const auto back = inverse(*t);
    ASSERT_TRUE(back.has_value());
    const Mapped there = map(*t, 10, 20);
    const Mapped again = map(*back, there.x, there.y);
    EXPECT_NEAR(again.x, 10, 1e-4);
    EXPECT_NEAR(again.y, 20, 1e-4);
    // A zero scale has no inverse, so inverse reports none instead of giving a matrix.
    EXPECT_FALSE(inverse(Transform::scale(0, 1)).has_value());
}

}  // namespace
}  // namespace vantorell::svg
