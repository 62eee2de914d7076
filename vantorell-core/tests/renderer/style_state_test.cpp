// The pure half of the style state: when a look changes, with which fade, what it hides and
// recolours, and what the background leaves out. No GPU.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "log/capture.h"
#include "renderer/svg/style_state.h"
#include "renderer/svg/style_state_plan.h"

namespace vantorell::renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Reports a parse failure as a test failure together with the parser's text. The empty second
// argument is passed to create as it stands.
ValueExpression formula(std::string_view text) {
    auto expression = ValueExpression::create(text, {});
    EXPECT_TRUE(expression.ok()) << expression.error();
    return std::move(expression).value();
}

// The fourth ClockTime field is always 0 here.
ClockTime at(std::uint32_t hour, std::uint32_t minute = 0, std::uint32_t second = 0) {
    return ClockTime{hour, minute, second, 0};
}

// A fade is set only when fade_ms is given, so a test can tell "no fade" apart from a zero fade.
StyleAction action(StyleKind kind, std::vector<std::string> ids, std::string_view value,
                   std::optional<std::uint64_t> fade_ms = std::nullopt) {
    std::optional<FadeDuration> fade;
    if (fade_ms) fade = FadeDuration(*fade_ms);
    return StyleAction{std::move(ids), formula(value), fade, kind};
}

// The optional pivot id is listed by element_ids right after the hand's own id.
ClockElement hand(std::string id, std::optional<std::string> pivot = std::nullopt) {
    return ClockElement{std::move(id), ElementTransform{ElementTransform::Rotate{
                                           formula("$second * 6"), std::nullopt, pivot}}};
}

ClockElement sprite(std::string id, std::optional<GlyphPlacement> glyphs = std::nullopt) {
    return ClockElement{
        std::move(id), ElementTransform{ElementTransform::Sprite{formula("$second % 10"), glyphs}}};
}

ClockElement digit(std::string id) {
    return ClockElement{std::move(id),
                        ElementTransform{ElementTransform::Text{formula("$minute")}}};
}

// A face of plain groups; the metadata is built in the tests, so the text holds none.
std::string face(std::string_view groups) {
    // Fixed 100 x 100 size; the groups are placed inside the root as given.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">" +
           std::string(groups) + "</svg>";
}

// Each group holds one 10 x 10 rect filled with #102030. The fill test checks that this colour
// disappears.
std::string group(std::string_view id) {
    return "<g id=\"" + std::string(id) +
           "\"><rect width=\"10\" height=\"10\" fill=\"#102030\"/></g>";
}

// When evaluation errs or yields no new look, the test records a failure and returns a default
// StyledClock so the rest of the test still runs.
StyledClock expect_styled(StyleEvaluation evaluation) {
    EXPECT_TRUE(evaluation.ok()) << evaluation.error();
    if (!evaluation.ok() || !evaluation.value()) {
        ADD_FAILURE() << "no new look";
        return {};
    }
    return std::move(*evaluation.value());
}

// An ok result whose optional is empty means the look did not change.
void expect_unchanged(const StyleEvaluation& evaluation) {
    ASSERT_TRUE(evaluation.ok()) << evaluation.error();
    EXPECT_FALSE(evaluation.value().has_value());
}

// Values of different kinds are never equal, even false vs none or 1 vs true. Numbers follow
// floating-point comparison, so NaN differs from itself while 0.0 equals -0.0.
TEST(StyleValueEquality, ComparesKindAndContents) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::optional<FormulaValue> none;
    struct Case {
        std::optional<FormulaValue> a, b;
        bool equal;
    };
    const Case cases[] = {
        {none, none, true},
        {none, FormulaValue::boolean(false), false},
        {FormulaValue::number(1), FormulaValue::number(1), true},
        {FormulaValue::number(1), FormulaValue::boolean(true), false},
        {FormulaValue::number(nan), FormulaValue::number(nan), false},
        {FormulaValue::number(0.0), FormulaValue::number(-0.0), true},
        {FormulaValue::color(Rgb{1, 2, 3}), FormulaValue::color(Rgb{1, 2, 3}), true},
        {FormulaValue::color(Rgb{1, 2, 3}), FormulaValue::color(Rgb{1, 2, 4}), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(style_values_equal(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    }
}

// Arguments are the actions, the old values and the new values. Only actions whose value changed
// count. In the first call a, c and d change, with fades 300, 1200 and none, giving 1200; the 5000
// of b is ignored because b stays true.
TEST(LongestChangedFade, TakesTheLongestFadeOfTheChangedActionsOnly) {
    const std::vector<StyleAction> actions = {
        action(StyleKind::show(), {"a"}, "true", 300),
        action(StyleKind::show(), {"b"}, "true", 5000),  // stays: does not count
        action(StyleKind::show(), {"c"}, "true", 1200),
        action(StyleKind::show(), {"d"}, "true"),  // changes, no fade
    };
    const auto t = FormulaValue::boolean(true);
    const auto f = FormulaValue::boolean(false);
    // In the second call only d changes, and it has no fade, so the result is nullopt. When
    // nothing changes the result is also nullopt.
    EXPECT_EQ(longest_changed_fade(actions, {t, t, t, t}, {f, t, f, f}), FadeDuration(1200));
    EXPECT_EQ(longest_changed_fade(actions, {t, t, t, t}, {t, t, t, f}), std::nullopt);
    EXPECT_EQ(longest_changed_fade(actions, {t, t, t, t}, {t, t, t, t}), std::nullopt);
    // A zero fade is a fade.
    const std::vector<StyleAction> zero = {action(StyleKind::show(), {"a"}, "true", 0)};
    EXPECT_EQ(longest_changed_fade(zero, {t}, {f}), FadeDuration(0));
    // Only indices below all three lengths count.
    EXPECT_EQ(longest_changed_fade(actions, {t}, {f, f, f}), FadeDuration(300));
}

// Only the first action yields false, and that hides both of its ids. A true value, no value, or a
// colour from a show action hide nothing and request nothing.
TEST(RecolorPlan, OnlyAShowThatGivesFalseHides) {
    const std::vector<StyleAction> actions = {
        action(StyleKind::show(), {"a", "b"}, "true"),
        action(StyleKind::show(), {"c"}, "true"),
        action(StyleKind::show(), {"d"}, "true"),
        action(StyleKind::show(), {"e"}, "true"),
    };
    const std::vector<std::optional<FormulaValue>> values = {
        FormulaValue::boolean(false), FormulaValue::boolean(true), std::nullopt,
        FormulaValue::color(Rgb{1, 2, 3})};
    const RecolorPlan plan = build_recolor_plan(actions, values);
    EXPECT_THAT(plan.hidden_ids, ElementsAre("a", "b"));
    EXPECT_THAT(plan.requests, IsEmpty());
}

// A fill takes its value as the colour with fill set to true. A tint keeps its from colour and
// moves the value into tint_to. Actions with no value or a non-colour value are skipped, and the
// remaining requests keep the action order.
TEST(RecolorPlan, TintsAndFillsWithAColourBecomeRequestsInActionOrder) {
    const Rgb from{9, 9, 9};
    const std::vector<StyleAction> actions = {
        action(StyleKind::fill(), {"f"}, "#000000"),
        action(StyleKind::tint(from), {"t"}, "#000000"),
        action(StyleKind::fill(), {"none"}, "#000000"),
        action(StyleKind::tint(from), {"wrong"}, "#000000"),
    };
    const std::vector<std::optional<FormulaValue>> values = {FormulaValue::color(Rgb{255, 0, 0}),
                                                             FormulaValue::color(Rgb{0, 255, 0}),
                                                             std::nullopt, FormulaValue::number(3)};
    const RecolorPlan plan = build_recolor_plan(actions, values);
    ASSERT_EQ(plan.requests.size(), 2u);
    EXPECT_THAT(plan.requests[0].ids, ElementsAre("f"));
    EXPECT_TRUE(plan.requests[0].fill);
    EXPECT_EQ(plan.requests[0].color, (Rgb{255, 0, 0}));
    EXPECT_THAT(plan.requests[1].ids, ElementsAre("t"));
    EXPECT_FALSE(plan.requests[1].fill);
    EXPECT_EQ(plan.requests[1].color, from);
    EXPECT_EQ(plan.requests[1].tint_to, (Rgb{0, 255, 0}));
    EXPECT_THAT(plan.hidden_ids, IsEmpty());
}

// A sprite without glyphs lists its own id plus the frames _0 to _9. With glyphs it lists its id,
// then the glyph prefix's ten frames, then the placement's second name. A hand adds its pivot when
// it has one.
TEST(ElementIds, EachTransformTakesItsGroupsOutOfTheBackground) {
    const GlyphPlacement glyphs{"dg", "dot", std::nullopt, std::nullopt};
    EXPECT_THAT(element_ids(hand("h")), ElementsAre("h"));
    EXPECT_THAT(element_ids(hand("h", "pin")), ElementsAre("h", "pin"));
    EXPECT_THAT(element_ids(digit("d1")), ElementsAre("d1"));
    EXPECT_THAT(element_ids(sprite("sec")),
                ElementsAre("sec", "sec_0", "sec_1", "sec_2", "sec_3", "sec_4", "sec_5", "sec_6",
                            "sec_7", "sec_8", "sec_9"));
    EXPECT_THAT(element_ids(sprite("s", glyphs)),
                ElementsAre("s", "dg_0", "dg_1", "dg_2", "dg_3", "dg_4", "dg_5", "dg_6", "dg_7",
                            "dg_8", "dg_9", "dot"));
}

// Only six frames exist, yet the check for no "sec_" at all shows that every frame group was
// removed while the dial stays.
TEST(BackgroundSvg, ASpriteCutsAllTenFramesEvenWhenFewerExist) {
    std::string groups = group("dial");
    for (int i = 0; i < 6; ++i) groups += group("sec_" + std::to_string(i));
    const std::string background = build_background_svg(face(groups), {sprite("sec")}, {});
    EXPECT_THAT(background, HasSubstr("id=\"dial\""));
    EXPECT_THAT(background, Not(HasSubstr("sec_")));
}

// When the face does not parse, the input comes back unchanged and the parse error is logged as a
// warning.
TEST(BackgroundSvg, AFaceThatCannotBeCutStaysWholeWithAWarning) {
    log::LogCapture capture;
    const std::string broken = "<svg><g id=\"h\">";
    EXPECT_EQ(build_background_svg(broken, {hand("h")}, {}), broken);
    EXPECT_THAT(
        capture.messages(log::Level::Warn),
        ElementsAre(StartsWith("Clock elements stay in the background: Failed to parse SVG: ")));
}

// Matching is exact: "c " does not remove "c", and "b" does not remove "B". The kept elements stay
// in their original order.
TEST(RemoveHiddenElements, KeepsTheOthersInOrderAndComparesIdsExactly) {
    std::vector<ClockElement> elements;
    elements.push_back(hand("a"));
    elements.push_back(digit("b"));
    elements.push_back(sprite("c"));
    elements.push_back(hand("B"));
    const auto kept = remove_hidden_elements(std::move(elements), {"b", "c "});
    std::vector<std::string> ids;
    for (const ClockElement& element : kept) ids.push_back(element.id);
    EXPECT_THAT(ids, ElementsAre("a", "c", "B"));
}

class StyleStateTest : public ::testing::Test {
protected:
    // Every other metadata field keeps its default, which is how the size ends up at
    // DEFAULT_CLOCK_SIZE.
    static ClockMetadata metadata_of(std::vector<StyleAction> actions,
                                     std::vector<ClockElement> elements = {}) {
        ClockMetadata metadata;
        metadata.style_actions = std::move(actions);
        metadata.elements = std::move(elements);
        return metadata;
    }
};

// Second 3 makes the formula true. The first look never fades, even though the action has a 500 ms
// fade.
TEST_F(StyleStateTest, TheFirstEvaluationGivesALookWithoutAFade) {
    StyleState state(face(group("a")),
                     metadata_of({action(StyleKind::show(), {"a"}, "$second lt 30", 500)}));
    EXPECT_FALSE(state.last_values().has_value());
    const StyledClock styled = expect_styled(state.evaluate(at(1, 2, 3)));
    EXPECT_EQ(styled.fade, std::nullopt);
    EXPECT_EQ(styled.size, DEFAULT_CLOCK_SIZE);
    ASSERT_TRUE(state.last_values().has_value());
    EXPECT_THAT(*state.last_values(), ElementsAre(FormulaValue::boolean(true)));

    // The same values at another time: unchanged. A change: the action's fade.
    expect_unchanged(state.evaluate(at(1, 2, 10)));
    const StyledClock later = expect_styled(state.evaluate(at(1, 2, 40)));
    EXPECT_EQ(later.fade, FadeDuration(500));
    EXPECT_THAT(later.hidden_ids, ElementsAre("a"));
}

TEST_F(StyleStateTest, ASizeChangeAloneGivesALookWithoutAFade) {
    ClockMetadata metadata = metadata_of({action(StyleKind::show(), {"a"}, "$hour ge 0", 800)});
    // The formula gives a percentage: hour 9 gives 50, which becomes size 0.5. Hour 10 gives 50
    // again and changes nothing. Hour 13 gives 80, which becomes 0.8. The show value stays true,
    // so there is no fade.
    metadata.size = formula("if($hour lt 12, 50, 80)");
    StyleState state(face(group("a")), std::move(metadata));
    EXPECT_EQ(expect_styled(state.evaluate(at(9))).size, 0.5f);
    expect_unchanged(state.evaluate(at(10)));
    const StyledClock styled = expect_styled(state.evaluate(at(13)));
    EXPECT_EQ(styled.size, 0.8f);
    EXPECT_EQ(styled.fade, std::nullopt);
}

TEST_F(StyleStateTest, AClearedStateEvaluatesAsAFirstOne) {
    StyleState state(face(group("a")),
                     metadata_of({action(StyleKind::show(), {"a"}, "$second lt 30", 500)}));
    (void)expect_styled(state.evaluate(at(0, 0, 1)));
    // After clearing, the next call counts as the first one. It gives a look with no fade even
    // though the value (true at second 2) matches the one before.
    state.clear_last_values();
    EXPECT_EQ(expect_styled(state.evaluate(at(0, 0, 2))).fade, std::nullopt);
    EXPECT_EQ(expect_styled(state.evaluate(at(0, 0, 40))).fade, FadeDuration(500));
}

TEST_F(StyleStateTest, AHiddenElementLeavesTheElementsAndTheBackground) {
    const std::string svg = face(group("dial") + group("h") + group("deco"));
    struct Case {
        std::string hidden;
        std::vector<std::string> elements;
    };
    // Hiding "h" removes the hand element too, while hiding "deco" leaves the hand in place. In
    // both cases the background loses both "h" and the hidden group.
    const Case cases[] = {{"h", {}}, {"deco", {"h"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        std::vector<ClockElement> elements;
        elements.push_back(hand("h"));
        StyleState state(svg, metadata_of({action(StyleKind::show(), {c.hidden}, "false")},
                                          std::move(elements)));
        const StyledClock styled = expect_styled(state.evaluate(at(3)));
        std::vector<std::string> ids;
        for (const ClockElement& element : styled.elements) ids.push_back(element.id);
        EXPECT_THAT(ids, ElementsAreArray(c.elements));
        EXPECT_THAT(styled.hidden_ids, ElementsAre(c.hidden));
        EXPECT_THAT(styled.background_svg, HasSubstr("id=\"dial\""));
        EXPECT_THAT(styled.background_svg, Not(HasSubstr("id=\"h\"")));
        EXPECT_THAT(styled.background_svg, Not(HasSubstr("id=\"" + c.hidden + "\"")));
        // The recoloured face keeps every part: digit textures cut hidden ones themselves.
        EXPECT_THAT(styled.svg, HasSubstr("id=\"" + c.hidden + "\""));
    }
}

TEST_F(StyleStateTest, AFillRecoloursTheFaceAndItsBackground) {
    StyleState state(
        face(group("dial")),
        metadata_of({action(StyleKind::fill(), {"dial"}, "if($hour lt 12, #ff0000, #00ff00)")}));
    // Hour 8 picks #ff0000, which replaces the group's #102030 in both the face and the
    // background.
    const StyledClock styled = expect_styled(state.evaluate(at(8)));
    EXPECT_THAT(styled.svg, HasSubstr("#ff0000"));
    EXPECT_THAT(styled.background_svg, HasSubstr("#ff0000"));
    EXPECT_THAT(styled.svg, Not(HasSubstr("#102030")));
}

// The values are stored even though the look fails, so the next evaluation with the same values
// reports no change rather than trying again.
TEST_F(StyleStateTest, ARecolourErrorStillStoresTheValues) {
    // The face does not parse, so recolouring fails; the values are kept all the same.
    StyleState state(
        "<svg><g id=\"dial\">",
        metadata_of({action(StyleKind::fill(), {"dial"}, "if($hour ge 0, #ff0000, #00ff00)")}));
    const StyleEvaluation first = state.evaluate(at(8));
    ASSERT_FALSE(first.ok());
    EXPECT_THAT(first.error(), StartsWith("Failed to parse SVG: "));
    ASSERT_TRUE(state.last_values().has_value());
    expect_unchanged(state.evaluate(at(9)));
}

// Every formula here is constant, so the first call gives size 0.7 (from 70) and every later time
// reports no change.
TEST_F(StyleStateTest, AStyleThatReadsNoTimeIsEvaluatedOnce) {
    ClockMetadata metadata = metadata_of({action(StyleKind::show(), {"a"}, "true", 300),
                                          action(StyleKind::fill(), {"a"}, "#123456")});
    metadata.size = formula("70");
    StyleState state(face(group("a")), std::move(metadata));
    EXPECT_EQ(expect_styled(state.evaluate(at(0))).size, 0.7f);
    for (const ClockTime time : {at(0), at(6, 30), at(23, 59, 59)})
        expect_unchanged(state.evaluate(time));
}

}  // namespace
}  // namespace vantorell::renderer
