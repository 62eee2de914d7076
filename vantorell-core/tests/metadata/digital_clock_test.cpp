/*
 * Checks how a <digital-clock> tag expands into one sprite element per digit or ampm part, plus a
 * show style action for its ampm part. The format attribute decides whether the hour digits read
 * $hour or $hour12. Each test builds a face with the fixture and parses it, usually collecting
 * warnings. It then compares formula sources and evaluates them at fixed times through the two
 * helpers. A fault in the clock tag drops every part, a fault in one part drops only that part,
 * and glyph parts need their markers in the drawing.
 */
#include <gtest/gtest.h>

#include "face_fixture.h"

namespace vantorell {
namespace {

using testing::face;
using testing::parse_with_warnings;

// The fourth ClockTime field is left at zero, and second defaults to 0, so most cases give only
// hour and minute.
ClockTime at(std::uint32_t hour, std::uint32_t minute, std::uint32_t second = 0) {
    return ClockTime{hour, minute, second, 0};
}

// Returns the digit a sprite part shows by evaluating its value formula at the given time and
// taking the number out of the result.
double number_at(const ClockElement& element, const ClockTime& time) {
    return *element.transform.sprite()->value_expr.evaluate(time)->as_number();
}

// Gives one of each of the seven parts, in the order the elements come back. The ampm part's id ap
// is the id the show action must list.
const char* ALL_PARTS =
    "<hour1 id='h1'/><hour2 id='h2'/><minute1 id='m1'/><minute2 id='m2'/>"
    "<second1 id='s1'/><second2 id='s2'/><ampm id='ap'/>";

TEST(DigitalClock, DefaultFormatGivesTwentyFourHourFormulas) {
    const auto parsed = parse_with_warnings(face("<digital-clock>" + std::string(ALL_PARTS) + "</digital-clock>"));
    ASSERT_TRUE(parsed.metadata.ok());
    EXPECT_TRUE(parsed.warnings.empty());
    const auto& elements = parsed.metadata->elements;
    ASSERT_EQ(elements.size(), 7u);
    // Lists the expected formulas in part order. The default format 24 is written in parentheses,
    // so the if picks $hour unless the format gives 12. ampm divides the 24-hour value by 12.
    const std::string_view formulas[] = {
        "if((24) == 12, $hour12, $hour) / 10", "if((24) == 12, $hour12, $hour) % 10",
        "$minute / 10", "$minute % 10", "$second / 10", "$second % 10", "$hour / 12",
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].transform.sprite()->value_expr.source(), formulas[i]);
        // No glyphs attribute was given, so no part carries glyph settings.
        EXPECT_FALSE(elements[i].transform.sprite()->glyphs.has_value());
    }
    // At 17:05:48 the hour gives 17/10 → 1 and 17%10 → 7, the minute gives 0 and 5, the second
    // gives 4 and 8, and ampm gives 17/12 → 1. The whole-number results show the division keeps
    // only the quotient.
    const ClockTime time = at(17, 5, 48);
    const double digits[] = {1, 7, 0, 5, 4, 8, 1};
    for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(number_at(elements[i], time), digits[i]) << i;
    // The ampm digit turns from 0 to 1 at noon and stays 1 up to 23:59.
    EXPECT_EQ(number_at(elements[6], at(11, 59)), 0);
    EXPECT_EQ(number_at(elements[6], at(12, 0)), 1);
    EXPECT_EQ(number_at(elements[6], at(23, 59)), 1);

    // Besides its sprite element at index 6, ampm yields one show action on its id. With the
    // default 24 the action's formula is false, so the ampm part is hidden.
    ASSERT_EQ(parsed.metadata->style_actions.size(), 1u);
    const StyleAction& ampm = parsed.metadata->style_actions[0];
    EXPECT_EQ(ampm.ids, std::vector<std::string>{"ap"});
    EXPECT_EQ(ampm.value.source(), "(24) == 12");
    EXPECT_EQ(ampm.kind, StyleKind::show());
    EXPECT_EQ(ampm.evaluate(at(17, 5)), FormulaValue::boolean(false));
}

// The format attribute names an option, and the Hours12 setting overrides the declared 24, so
// $format reads 12. At 17:05 the hour digits then come from $hour12 and give 0 and 5, and the ampm
// show action turns true.
TEST(DigitalClock, FormatOptionOverriddenByTheTimeFormatSetting) {
    SettingsMap settings;
    settings.insert("format", SettingValue::time_format(TimeFormat::Hours12));
    const auto parsed = parse_with_warnings(
        face("<option name='format' value='24'/>"
             "<digital-clock format='$format'><hour1 id='h1'/><hour2 id='h2'/><ampm id='ap'/></digital-clock>"),
        settings);
    ASSERT_TRUE(parsed.metadata.ok());
    const auto& elements = parsed.metadata->elements;
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].transform.sprite()->value_expr.source(), "if(($format) == 12, $hour12, $hour) / 10");
    EXPECT_EQ(number_at(elements[0], at(17, 5)), 0);
    EXPECT_EQ(number_at(elements[1], at(17, 5)), 5);
    EXPECT_EQ(parsed.metadata->style_actions.at(0).evaluate(at(17, 5)), FormulaValue::boolean(true));
}

// A literal format keeps its text inside the show formula's parentheses.
TEST(DigitalClock, TwelveHourFormat) {
    const auto metadata = parse_metadata(face("<digital-clock format='12'><ampm id='ap'/></digital-clock>"), {});
    ASSERT_TRUE(metadata.ok());
    EXPECT_EQ(metadata->style_actions.at(0).value.source(), "(12) == 12");
}

// Every tag-level fault leaves no elements and no style action, and gives exactly one warning. The
// format must evaluate to 12 or 24: 13, 0, 12.5, a boolean and a colour are all refused.
TEST(DigitalClock, FaultyTagDropsEveryPart) {
    SettingsMap options;
    // Compiling $nope against empty options fails. Its error text is what the parser puts after
    // the tag prefix, so the case does not spell out the formula error itself.
    const auto undeclared = ValueExpression::create("$nope", options);
    ASSERT_FALSE(undeclared.ok());
    const std::pair<std::string_view, std::string> cases[] = {
        {"format='13'", "<digital-clock> ignored: format '13' must give 12 or 24"},
        {"format='true'", "<digital-clock> ignored: format 'true' must give 12 or 24"},
        {"format='12.5'", "<digital-clock> ignored: format '12.5' must give 12 or 24"},
        {"format='0'", "<digital-clock> ignored: format '0' must give 12 or 24"},
        {"format='#00000c'", "<digital-clock> ignored: format '#00000c' must give 12 or 24"},
        {"id='dc' format='$nope'", "<digital-clock id=\"dc\"> ignored: " + undeclared.error()},
        {"fade='soon'", "<digital-clock> ignored: fade must be a whole number of milliseconds, got 'soon'"},
    };
    // The face as a whole still parses; only the clock's parts vanish.
    for (const auto& [attributes, warning] : cases) {
        const auto parsed = parse_with_warnings(
            face("<digital-clock " + std::string(attributes) + ">" + ALL_PARTS + "</digital-clock>"));
        ASSERT_TRUE(parsed.metadata.ok());
        EXPECT_TRUE(parsed.metadata->elements.empty()) << attributes;
        EXPECT_TRUE(parsed.metadata->style_actions.empty()) << attributes;
        EXPECT_EQ(parsed.warnings, std::vector<std::string>{warning});
    }
}

// Text and comments between parts give no warning. Each bad part gets one warning, prefixed by the
// clock tag and the part with its id. minute3 is unknown, hour1 has no id, and hour2's id holds a
// space. minute1 has a negative fade, second1 has glyphs without at, and ampm has at without
// glyphs.
TEST(DigitalClock, FaultyPartsAreDroppedAlone) {
    const auto parsed = parse_with_warnings(face(
        "<digital-clock>text <!-- c --><minute3/><hour1/><hour2 id='m1 m2'/><minute1 id='a' fade='-1'/>"
        "<second1 id='g' glyphs='d'/><ampm id='ap' at='x'/><minute2 id='ok' value='ignored'/></digital-clock>"));
    ASSERT_TRUE(parsed.metadata.ok());
    ASSERT_EQ(parsed.metadata->elements.size(), 1u);
    // minute2 survives; its value attribute is ignored without a warning and its formula stays the
    // built-in one.
    EXPECT_EQ(parsed.metadata->elements[0].id, "ok");
    EXPECT_EQ(parsed.metadata->elements[0].transform.sprite()->value_expr.source(), "$minute % 10");
    // With the ampm part dropped, no show action is made.
    EXPECT_TRUE(parsed.metadata->style_actions.empty());
    EXPECT_EQ(parsed.warnings, (std::vector<std::string>{
                                   "<digital-clock><minute3> ignored: unknown part",
                                   "<digital-clock><hour1> ignored: it needs id",
                                   "<digital-clock><hour2 id=\"m1 m2\"> ignored: it is one group, id names several",
                                   "<digital-clock><minute1 id=\"a\"> ignored: fade must be a whole number of "
                                   "milliseconds, got '-1'",
                                   "<digital-clock><second1 id=\"g\"> ignored: glyphs and at must be given together",
                                   "<digital-clock><ampm id=\"ap\"> ignored: glyphs and at must be given together",
                               }));
}

// Two clocks in one face. Parts without a fade take the clock's 200, while a part's own fade of 0
// or 7 wins. A clock without fade leaves its parts' fade unset. The face fixture has no drawing,
// so the first glyph part's marker m cannot be found.
TEST(DigitalClock, PartsFadeWithTheClockUnlessTheyHaveTheirOwn) {
    const auto metadata = parse_metadata(
        face("<digital-clock fade='200'><second1 id='a' glyphs='d' at='m'/>"
             "<second2 id='b' glyphs='d' at='m' fade='0'/><ampm id='c'/><minute1 id='n' glyphs='d' at='m' fade='7'/>"
             "</digital-clock>"
             "<digital-clock><second1 id='plain' glyphs='d' at='m'/></digital-clock>"),
        {});
    // The markers do not exist: the glyph parts make the marker phase fail.
    ASSERT_FALSE(metadata.ok());
    // The error names element a, the first glyph part in the face.
    EXPECT_EQ(metadata.error(), "Marker 'm' of element 'a' not found");

    // The same tags, now with a 2 by 2 rect m at the origin. Its centre (1, 1) becomes the glyph
    // position checked at the end.
    const std::string drawing =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect id='m' width='2' height='2'/>"
        "<vantorell><digital-clock fade='200'><second1 id='a' glyphs='d' at='m'/>"
        "<second2 id='b' glyphs='d' at='m' fade='0'/><ampm id='c'/><minute1 id='n' glyphs='d' at='m' fade='7'/>"
        "</digital-clock><digital-clock><second1 id='plain' glyphs='d' at='m'/></digital-clock></vantorell></svg>";
    const auto resolved = parse_metadata(drawing, {});
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    const auto& elements = resolved->elements;
    // The five elements are a, b, c (the ampm sprite), n and plain. Index 2 has no glyphs and is
    // skipped.
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].transform.sprite()->glyphs->fade, FadeDuration(200));
    EXPECT_EQ(elements[1].transform.sprite()->glyphs->fade, FadeDuration(0));
    EXPECT_EQ(elements[3].transform.sprite()->glyphs->fade, FadeDuration(7));
    EXPECT_EQ(elements[4].transform.sprite()->glyphs->fade, std::nullopt);
    // The ampm show action takes the clock's fade too.
    EXPECT_EQ(resolved->style_actions.at(0).fade, FadeDuration(200));
    EXPECT_EQ(elements[0].transform.sprite()->glyphs->position, (DrawingPoint{1.0f, 1.0f}));
}

}  // namespace
}  // namespace vantorell
