/*
 * Tests the clock model: the debug text of floats, fade durations, transforms and glyph
 * placements, and how style actions evaluate and which of them depend on the time. It also covers
 * the size fraction taken from the size formula, and cloning elements and actions. Formulas are
 * compiled through the formula helper, against settings when some are given, and evaluated at
 * times built by at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "metadata/clock_metadata.h"
#include "metadata/debug_form.h"

namespace vantorell {
namespace {

// Compiles the text against the given settings. A compile error fails the test with its message,
// and value() is then taken regardless.
ValueExpression formula(std::string_view text, const SettingsMap& options = {}) {
    auto expression = ValueExpression::create(text, options);
    EXPECT_TRUE(expression.ok()) << expression.error();
    return std::move(expression).value();
}

// Hour, minute and second, with the last field fixed at 0.
ClockTime at(std::uint32_t hour, std::uint32_t minute, std::uint32_t second = 0) {
    return ClockTime{hour, minute, second, 0};
}

// Whole values keep ".0" and negative zero keeps its sign. Very large and very small values switch
// to exponent form, and infinity and NaN get their own words.
TEST(ClockModelDebug, FloatsReadBackWithAPoint) {
    const std::pair<float, std::string_view> cases[] = {
        {180.0f, "180.0"}, {-12.5f, "-12.5"}, {0.0f, "0.0"}, {-0.0f, "-0.0"},
        {0.1f, "0.1"},     {1e20f, "1e20"},   {1.5e-5f, "1.5e-5"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(debug_float(value), text) << text;
}

// Counts below 1000 print as ms, and larger ones as seconds with trailing zeros dropped: 1500
// gives 1.5s and 61020 gives 61.02s. Zero prints as 0ns, and the largest 64-bit count still prints
// exactly.
TEST(ClockModelDebug, FadesInTheirLargestUnit) {
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "0ns"},     {1, "1ms"},         {250, "250ms"},  {999, "999ms"},
        {1000, "1s"},   {1500, "1.5s"},     {1001, "1.001s"}, {61020, "61.02s"},
        {18446744073709551615u, "18446744073709551.615s"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(debug_string(FadeDuration(ms)), text) << text;
}

// Optional fields print as Some(...) or None, and strings are quoted with inner quotes escaped.
TEST(ClockModelDebug, TransformsOnOneLine) {
    const ElementTransform sprite{ElementTransform::Sprite{formula("$second % 10"), std::nullopt}};
    EXPECT_EQ(debug_string(sprite),
              "Sprite { value_expr: ValueExpression(\"$second % 10\"), glyphs: None }");

    const ElementTransform rotate{
        ElementTransform::Rotate{formula("$minute * 6"), DrawingPoint{180.0f, -12.5f}, std::nullopt}};
    EXPECT_EQ(debug_string(rotate), "Rotate { angle_expr: ValueExpression(\"$minute * 6\"), "
                                    "center: Some((180.0, -12.5)), pivot: None }");

    const ElementTransform pivoted{
        ElementTransform::Rotate{formula("0"), std::nullopt, std::string("pin \"a\"")}};
    EXPECT_EQ(debug_string(pivoted),
              "Rotate { angle_expr: ValueExpression(\"0\"), center: None, pivot: Some(\"pin \\\"a\\\"\") }");

    const ElementTransform text{ElementTransform::Text{formula("$hour")}};
    EXPECT_EQ(debug_string(text), "Text { value_expr: ValueExpression(\"$hour\") }");

    const GlyphPlacement placement{"digit", "dot", DrawingPoint{1.0f, 2.5f}, FadeDuration(250)};
    EXPECT_EQ(debug_string(placement), "GlyphPlacement { prefix: \"digit\", marker: \"dot\", "
                                       "position: Some((1.0, 2.5)), fade: Some(250ms) }");
    const GlyphPlacement slow{"d", "m", std::nullopt, FadeDuration(1500)};
    EXPECT_EQ(debug_string(slow),
              "GlyphPlacement { prefix: \"d\", marker: \"m\", position: None, fade: Some(1.5s) }");
}

// A show action needs a boolean, and a fill action rejects a number, so both give nullopt. A tint
// action returns the formula's colour, not the Rgb it was made with.
TEST(StyleActionEvaluation, ValuesOfTheWrongKindGiveNone) {
    const StyleAction show_colour{{"a"}, formula("#ff0000"), std::nullopt, StyleKind::show()};
    const StyleAction fill_number{{"a"}, formula("$second"), std::nullopt, StyleKind::fill()};
    const StyleAction tint_colour{{"a"}, formula("#00ff00"), std::nullopt, StyleKind::tint(Rgb{1, 2, 3})};
    const StyleAction show_late{{"a"}, formula("$hour >= 12"), std::nullopt, StyleKind::show()};
    for (const ClockTime time : {at(0, 0), at(13, 30, 15)}) {
        EXPECT_EQ(show_colour.evaluate(time), std::nullopt);
        EXPECT_EQ(fill_number.evaluate(time), std::nullopt);
        EXPECT_EQ(tint_colour.evaluate(time), FormulaValue::color(Rgb{0, 255, 0}));
    }
    // evaluate_style_actions gives one value per action, in order; at 13:00, "$hour >= 12" is
    // true.
    const auto values = evaluate_style_actions({show_colour, show_late, tint_colour}, at(13, 0));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], std::nullopt);
    EXPECT_EQ(values[1], FormulaValue::boolean(true));
    EXPECT_EQ(values[2], FormulaValue::color(Rgb{0, 255, 0}));
}

TEST(StyleActionEvaluation, OnlyTimeDependentFormulasNeedTheTime) {
    SettingsMap options;
    options.insert("glass", SettingValue::boolean(true));
    options.insert("color1", SettingValue::color(Rgb{10, 20, 30}));
    const StyleAction glass{{"g"}, formula("$glass", options), std::nullopt, StyleKind::show()};
    const StyleAction colour{{"g"}, formula("$color1", options), std::nullopt, StyleKind::fill()};
    const StyleAction seconds{{"g"}, formula("$second > 30"), std::nullopt, StyleKind::show()};
    // Formulas that read only settings don't need the time, while one that reads $second does.
    EXPECT_FALSE(glass.needs_time());
    EXPECT_FALSE(colour.needs_time());
    EXPECT_TRUE(seconds.needs_time());

    ClockMetadata metadata;
    EXPECT_FALSE(metadata.style_needs_time());
    metadata.style_actions = {glass, colour};
    EXPECT_FALSE(metadata.style_needs_time());
    // style_needs_time also looks at the size formula: "50 + $minute" makes it true, and a
    // constant doesn't.
    metadata.size = formula("50 + $minute");
    EXPECT_TRUE(metadata.style_needs_time());
    metadata.size = formula("50");
    EXPECT_FALSE(metadata.style_needs_time());
    metadata.style_actions.push_back(seconds);
    EXPECT_TRUE(metadata.style_needs_time());
}

// The size is a percentage, so 90 gives 0.9, and results are clamped to 0.1..1.0: 5 and 9.99 give
// 0.1, 250 and 100.5 give 1.0. A boolean or colour result gives no fraction.
TEST(SizeFraction, ClampedToTenAndOneHundredPercent) {
    const std::pair<std::string_view, std::optional<float>> cases[] = {
        {"90", 0.9f},   {"5", 0.1f},     {"250", 1.0f},  {"9.99", 0.1f}, {"100.5", 1.0f},
        {"10", 0.1f},   {"100", 1.0f},   {"$hour > 3", std::nullopt},
        {"#ff0000", std::nullopt},
    };
    for (const auto& [text, fraction] : cases) {
        ClockMetadata metadata;
        metadata.size = formula(text);
        EXPECT_EQ(metadata.size_fraction(at(12, 0)), fraction) << text;
    }
    // With no size formula there is no fraction.
    EXPECT_EQ(ClockMetadata{}.size_fraction(at(12, 0)), std::nullopt);
}

TEST(SizeFraction, NanGivesNoSizeSoTheDefaultApplies) {
    ClockMetadata metadata;
    // At 3:00 the condition is false, giving 50 and so 0.5. At 7:00 it gives 0/0, a NaN, which
    // yields no size rather than a clamped one.
    metadata.size = formula("if($hour > 6, 0.0 / 0.0, 50)");
    EXPECT_EQ(metadata.size_fraction(at(3, 0)), 0.5f);
    EXPECT_EQ(metadata.size_fraction(at(7, 0)), std::nullopt);
}

TEST(ClockModelCopies, ShareTheCompiledFormulas) {
    ClockMetadata metadata;
    metadata.elements.push_back(
        ClockElement{"hand", ElementTransform{ElementTransform::Text{formula("$minute")}}});
    metadata.style_actions.push_back(StyleAction{{"a", "b"}, formula("true"), FadeDuration(5), StyleKind::show()});
    // The clones must return the same formula() as the originals, and the cloned action keeps its
    // ids.
    const auto elements = clone_clock_elements(metadata.elements);
    const auto actions = clone_style_actions(metadata.style_actions);
    EXPECT_EQ(elements.at(0).transform.text()->value_expr.formula(),
              metadata.elements[0].transform.text()->value_expr.formula());
    EXPECT_EQ(actions.at(0).value.formula(), metadata.style_actions[0].value.formula());
    EXPECT_EQ(actions.at(0).ids, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace vantorell
