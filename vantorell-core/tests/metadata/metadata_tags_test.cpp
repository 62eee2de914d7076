/*
 * Tests how clock-face metadata tags are parsed, by wrapping tag text in a face with the fixture's
 * face() and reading parse_with_warnings' metadata and warning list. Refused tags go through
 * expect_refused, which demands a successful parse with no element, no style action and exactly
 * one expected warning. Accepted tags go through parse_clean, which demands no warnings at all
 * before the fields are checked. Separate tables pin down the fade syntax, the float reading of
 * rotation centres and split_unicode_whitespace, which splits id lists. A last test shows that a
 * faulty tag is dropped while the tags around it are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "face_fixture.h"
#include "metadata/tag_attributes.h"

namespace vantorell {
namespace {

using testing::face;
using testing::parse_with_warnings;

// One tag that must be refused with exactly this warning, and nothing made of it.
struct RefusedCase {
    // The markup put inside the face; it is also streamed into every failure message so a table
    // row can be told apart.
    std::string_view tags;
    // Compared against the whole warning list, so a second warning of any kind also fails the
    // case.
    std::string_view warning;
};

void expect_refused(const RefusedCase& c) {
    const auto parsed = parse_with_warnings(face(c.tags));
    // An ASSERT here returns only from this helper, so the caller's loop still runs the remaining
    // cases.
    ASSERT_TRUE(parsed.metadata.ok()) << c.tags;
    EXPECT_TRUE(parsed.metadata->elements.empty()) << c.tags;
    EXPECT_TRUE(parsed.metadata->style_actions.empty()) << c.tags;
    // A refused tag is a warning and not a parse error, which is why the metadata above must still
    // be ok.
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{std::string(c.warning)}) << c.tags;
}

// The drawing text is passed as face()'s third argument; MovingParts uses it to supply the rect
// that a sprite's at marker names.
ClockMetadata parse_clean(std::string_view tags, std::string_view drawing = "") {
    auto parsed = parse_with_warnings(face(tags, "", drawing));
    EXPECT_TRUE(parsed.metadata.ok());
    // Streams the first warning, if any, so a failure shows why the parse was not clean.
    EXPECT_TRUE(parsed.warnings.empty()) << (parsed.warnings.empty() ? "" : parsed.warnings[0]);
    return std::move(parsed.metadata).value();
}

// Builds the message ValueExpression::create gives for a formula when seconds is the only option,
// or an empty string if it compiles, so tests compare against the expression parser's own text.
std::string formula_error(std::string_view text) {
    SettingsMap options;
    options.insert("seconds", SettingValue::number(1));
    auto expression = ValueExpression::create(text, options);
    return expression.ok() ? "" : expression.error();
}

TEST(MetadataTags, RefusedWithTheirReason) {
    // The face that uses $color1 declares no option of that name, and formula_error knows only
    // seconds, so both see it as unknown.
    const std::string unknown_variable = formula_error("$color1");
    // The warnings name the tag, then the id as given (blanks kept, entities resolved), then the
    // reason; with no usable id the tag is named alone. A blank id counts as missing, a prefixed
    // q:id does not count as id, and tag names are case-sensitive.
    const RefusedCase cases[] = {
        {"<show value='true'/>", "<show> ignored: it needs id"},
        {"<show id='  ' value='true'/>", "<show id=\"  \"> ignored: it needs id"},
        {"<show id='a'/>", "<show id=\"a\"> ignored: it needs value"},
        {"<option name='seconds' value='1'/><show id='a' value='$seconds'/>",
         "<show id=\"a\"> ignored: value must be true or false, it is a number"},
        {"<fill id='a' value='true'/>", "<fill id=\"a\"> ignored: value must be a color, it is true or false"},
        {"<tint id='a' from='#000000' value='3'/>",
         "<tint id=\"a\"> ignored: value must be a color, it is a number"},
        {"<tint id='a'/>", "<tint id=\"a\"> ignored: tint needs from, the color the parts are drawn in, as #rrggbb"},
        {"<tint id='a' from='red' value='#ff0000'/>",
         "<tint id=\"a\"> ignored: tint needs from, the color the parts are drawn in, as #rrggbb"},
        {"<tint from='red'/>", "<tint> ignored: it needs id"},
        {"<show id='a' value='true' fade='-5'/>",
         "<show id=\"a\"> ignored: fade must be a whole number of milliseconds, got '-5'"},
        {"<rotate id='a b' value='1'/>", "<rotate id=\"a b\"> ignored: it moves one group, id names several"},
        {"<rotate id='hour_hand'/>", "<rotate id=\"hour_hand\"> ignored: it needs value"},
        {"<rotate id='h' value='#00ff00'/>", "<rotate id=\"h\"> ignored: formula '#00ff00' gives a color, not a number"},
        {"<text value='1'/>", "<text> ignored: it needs id"},
        {"<rotate id='h' value='1' center-x='12.5'/>",
         "<rotate id=\"h\"> ignored: center-x and center-y must be given together"},
        {"<rotate id='h' value='1' center-x='a' center-y='b'/>",
         "<rotate id=\"h\"> ignored: center-x must be a number, got 'a'"},
        {"<rotate id='h' value='1' center-y=' 1e '/>",
         "<rotate id=\"h\"> ignored: center-y must be a number, got ' 1e '"},
        {"<sprite id='s' value='1' glyphs='d'/>", "<sprite id=\"s\"> ignored: glyphs and at must be given together"},
        {"<sprite id='s' value='1' at='m'/>", "<sprite id=\"s\"> ignored: glyphs and at must be given together"},
        {"<sprite id='s' value='1' fade='x'/>",
         "<sprite id=\"s\"> ignored: fade must be a whole number of milliseconds, got 'x'"},
        {"<element id='h' value='1'/>",
         "<element id=\"h\"> ignored: the old format: the action is now the tag, such as "
         "<rotate id=\"...\" value=\"...\"/>, see the description of the clock face format"},
        {"<blink/>", "<blink> ignored: unknown tag"},
        {"<Show id='a' value='true'/>", "<Show id=\"a\"> ignored: unknown tag"},
        // Prefixed tags go by their local name; the id part shows the value unescaped.
        {"<q:show xmlns:q='urn:q' id='a &amp; b'/>", "<show id=\"a & b\"> ignored: it needs value"},
        {"<show xmlns:q='urn:q' q:id='a' value='true'/>", "<show> ignored: it needs id"},
    };
    // Each row runs through its own expect_refused, so one failing row does not hide the others.
    for (const RefusedCase& c : cases) expect_refused(c);
    // This case is outside the table because its expected warning is built at run time; it shows
    // expression errors are passed through after "ignored: ".
    expect_refused({"<fill id='a' value='$color1'/>", "<fill id=\"a\"> ignored: " + unknown_variable});
}

TEST(MetadataTags, FadeTexts) {
    // Surrounding blanks and a leading plus are accepted, and the largest accepted value is the
    // uint64 maximum, 18446744073709551615.
    const std::pair<std::string_view, std::optional<std::uint64_t>> accepted[] = {
        {" 250 ", 250}, {"+250", 250}, {"0", 0}, {"18446744073709551615", 18446744073709551615u},
    };
    for (const auto& [fade, ms] : accepted) {
        const auto metadata = parse_clean("<show id='a' value='true' fade='" + std::string(fade) + "'/>");
        ASSERT_EQ(metadata.style_actions.size(), 1u) << fade;
        EXPECT_EQ(metadata.style_actions[0].fade, FadeDuration(*ms)) << fade;
    }
    // Refused: signs without digits, a minus, fractions, units, empty or blank text, inner spaces
    // and 18446744073709551616, one past the uint64 maximum. The warning quotes the text exactly
    // as given, untrimmed.
    for (std::string_view fade : {"-5", "2.5", " 2.5", "250ms", "", "  ", "+", "-", "18446744073709551616", "1 0"}) {
        const std::string tag = "<show id='a' value='true' fade='" + std::string(fade) + "'/>";
        expect_refused({tag, "<show id=\"a\"> ignored: fade must be a whole number of milliseconds, got '" +
                                 std::string(fade) + "'"});
    }
    // With no fade attribute the fade is nullopt, which differs from fade='0' giving
    // FadeDuration(0).
    EXPECT_EQ(parse_clean("<show id='a' value='true'/>").style_actions.at(0).fade, std::nullopt);
}

TEST(MetadataTags, StyleActions) {
    // &gt; reaches the formula as '>', and the hex colour for from may lack its '#' or be padded
    // and upper case.
    const ClockMetadata metadata = parse_clean(
        "<option name='glass' value='true'/>"
        "<show id='ring ring_light' value='$glass' fade='300'/>"
        "<show id='  a   b a ' value='$hour &gt; 6'/>"
        "<fill id='x&#xA0;y&#x2003;\xC3\xA9&#x200B;z' value='#ff0000'/>"
        "<tint id='t' from='ff8000' value='#0000ff'/>"
        "<tint id='u' from=' #FF8000 ' value='#0000ff'/>");
    // Five style tags give five actions in tag order; the option tag makes none.
    ASSERT_EQ(metadata.style_actions.size(), 5u);
    const auto& ring = metadata.style_actions[0];
    EXPECT_EQ(ring.ids, (std::vector<std::string>{"ring", "ring_light"}));
    EXPECT_EQ(ring.kind, StyleKind::show());
    EXPECT_EQ(ring.fade, FadeDuration(300));
    EXPECT_EQ(ring.value.source(), "$glass");
    // Ids are split on white space but neither deduplicated nor reordered: "a b a" stays three
    // ids.
    EXPECT_EQ(metadata.style_actions[1].ids, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(metadata.style_actions[1].value.source(), "$hour > 6");
    EXPECT_EQ(metadata.style_actions[2].kind, StyleKind::fill());
    // The &#xA0; and &#x2003; references split the id list, while &#x200B; stays inside the last
    // id.
    EXPECT_EQ(metadata.style_actions[2].ids,
              (std::vector<std::string>{"x", "y", "\xC3\xA9\u200Bz"}));
    // from='ff8000' reads with no '#' as Rgb{255, 128, 0}; a colour name such as red is refused in
    // the table above.
    EXPECT_EQ(metadata.style_actions[3].kind, StyleKind::tint(Rgb{255, 128, 0}));
    // Padding and upper-case hex give the same colour as the plain form.
    EXPECT_EQ(metadata.style_actions[4].kind, StyleKind::tint(Rgb{255, 128, 0}));
}

TEST(SplitUnicodeWhitespace, SplitsAtEveryWhiteSpaceCharacterOnly) {
    using Pieces = std::vector<std::string>;
    // Empty or all-blank text yields no pieces rather than one empty piece, and repeated or edge
    // blanks never produce empty pieces.
    const std::pair<std::string, Pieces> cases[] = {
        {"", {}},
        {" \t\n\x0B\x0C\r", {}},
        {"a\xC2\x85" "b\xC2\xA0" "c\xE1\x9A\x80" "d\xE2\x80\x80" "e\xE2\x80\x8A" "f",
         {"a", "b", "c", "d", "e", "f"}},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\xE2\x80\xAF" "d\xE2\x81\x9F" "e\xE3\x80\x80" "f",
         {"a", "b", "c", "d", "e", "f"}},
        {"  a  b ", {"a", "b"}},
        // Zero width space, Mongolian vowel separator, word joiner, byte order mark.
        {"a\xE2\x80\x8B" "b\xE1\xA0\x8E" "c\xE2\x81\xA0" "d\xEF\xBB\xBF",
         {"a\xE2\x80\x8B" "b\xE1\xA0\x8E" "c\xE2\x81\xA0" "d\xEF\xBB\xBF"}},
        {"\xC3\xA9 \xF0\x9F\x95\x90", {"\xC3\xA9", "\xF0\x9F\x95\x90"}},
        // No white space: U+0085 without its lead byte, an overlong space, a cut-short U+3000.
        {"a\x85" "b\xC0\xA0" "c\xE3\x80", {"a\x85" "b\xC0\xA0" "c\xE3\x80"}},
        // A malformed byte is one character: white space right after it still splits.
        {"a\xFF b", {"a\xFF", "b"}},
        {"a\xE2 b\xC2\xC2\xA0" "c", {"a\xE2", "b\xC2", "c"}},
    };
    // Streaming the raw input names the failing row, though its bytes may print unreadably.
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(split_unicode_whitespace(text), pieces) << text;
    }
}

TEST(MetadataTags, MovingParts) {
    // The hour_hand id is trimmed, center stays nullopt unless both center-x and center-y are
    // given, and the unknown attribute ignored='x' draws no warning because parse_clean would fail
    // on one.
    const ClockMetadata metadata = parse_clean(
        "<rotate id=' hour_hand ' value='$hour * 30' center-x='12.5' center-y='-3e1'/>"
        "<rotate id='m' value='$hour &gt; 6'/>"
        "<rotate id='c' value='0' center-x=' 180 ' center-y='INF'/>"
        "<text id='t' value='$minute'/>"
        "<sprite id='s' value='$second % 10' fade='300'/>"
        "<sprite id='g' value='1' glyphs='digit' at='dot' fade='250' ignored='x'/>",
        "<rect id='dot' x='2' y='4' width='2' height='2'/>");
    ASSERT_EQ(metadata.elements.size(), 6u);
    const auto* hour = metadata.elements[0].transform.rotate();
    ASSERT_NE(hour, nullptr);
    EXPECT_EQ(metadata.elements[0].id, "hour_hand");
    // -3e1 reads as -30, so exponent notation is accepted for centre coordinates.
    EXPECT_EQ(hour->center, (DrawingPoint{12.5f, -30.0f}));
    EXPECT_EQ(hour->pivot, std::nullopt);
    EXPECT_EQ(metadata.elements[1].transform.rotate()->pivot, std::nullopt);
    EXPECT_EQ(metadata.elements[1].transform.rotate()->center, std::nullopt);
    // ' 180 ' is trimmed and upper-case 'INF' reads as positive infinity.
    EXPECT_EQ(metadata.elements[2].transform.rotate()->center,
              (DrawingPoint{180.0f, std::numeric_limits<float>::infinity()}));
    EXPECT_EQ(metadata.elements[3].transform.text()->value_expr.source(), "$minute");
    // A sprite without glyphs and at gets no glyph set even though it has a fade.
    EXPECT_EQ(metadata.elements[4].transform.sprite()->glyphs.has_value(), false);
    const auto& glyphs = metadata.elements[5].transform.sprite()->glyphs;
    ASSERT_TRUE(glyphs.has_value());
    EXPECT_EQ(glyphs->prefix, "digit");
    EXPECT_EQ(glyphs->marker, "dot");
    // The glyph set takes the tag's fade of 250 ms.
    EXPECT_EQ(glyphs->fade, FadeDuration(250));
    // The marker rect spans x 2 to 4 and y 4 to 6, and the expected point (3, 5) is its middle.
    EXPECT_EQ(glyphs->position, (DrawingPoint{3.0f, 5.0f}));
}

TEST(MetadataTags, CentreCoordinatesReadAsFloats) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The rows cover signs, exponents, a leading or trailing dot, infinity words in any case, and
    // 3.4028235e38, which reads as the float maximum.
    const std::pair<std::string_view, float> cases[] = {
        {"12.5", 12.5f},     {"-3e1", -30.0f},  {"+1.5E+1", 15.0f}, {".5", 0.5f},
        {"5.", 5.0f},        {"0.1", 0.1f},     {"-Infinity", -inf}, {"inf", inf},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        // Beyond a float's range: overflow is infinite, underflow zero, also beyond a double's.
        {"1e39", inf},       {"-1e39", -inf},   {"1e400", inf},      {"-1e400", -inf},
        {"100000000000000000000000000000000000000000000000000", inf},
        {"1e-50", 0.0f},     {"1e-400", 0.0f},  {"0.00000000000000000000000000000000000000000000000001e2", 0.0f},
        {"0.0001e999999999999999999999", inf},
    };
    for (const auto& [text, value] : cases) {
        // The same text goes into both attributes, so one row checks the reading of center-x and
        // center-y.
        const auto metadata = parse_clean("<rotate id='h' value='1' center-x='" + std::string(text) +
                                          "' center-y='" + std::string(text) + "'/>");
        ASSERT_EQ(metadata.elements.size(), 1u) << text;
        EXPECT_EQ(metadata.elements[0].transform.rotate()->center, (DrawingPoint{value, value})) << text;
    }
    // NaN needs its own check because NaN never compares equal, which would fail the point
    // comparison; a minus before nan is accepted.
    const auto nan = parse_clean("<rotate id='h' value='1' center-x='NaN' center-y='-nan'/>");
    EXPECT_TRUE(std::isnan(nan.elements.at(0).transform.rotate()->center->x));
    EXPECT_TRUE(std::isnan(nan.elements.at(0).transform.rotate()->center->y));
    // The warning names center-x only, since center-y='0' is valid; hex, the partial word "infin"
    // and inner spaces are all refused.
    for (std::string_view text : {"", ".", "1e", "e5", "--1", "1.2.3", "0x10", "infin", "1 2"}) {
        expect_refused({"<rotate id='h' value='1' center-x='" + std::string(text) + "' center-y='0'/>",
                        "<rotate id=\"h\"> ignored: center-x must be a number, got '" + std::string(text) + "'"});
    }
}

TEST(MetadataTags, FaultyTagsAreSkippedAndTheRestKept) {
    // Two tags are faulty: <blink/> is unknown and <text id='b'/> lacks a value.
    const auto parsed = parse_with_warnings(face("<text id='a' value='1'/><blink/><text id='b'/><text id='c' value='2'/>"));
    ASSERT_TRUE(parsed.metadata.ok());
    ASSERT_EQ(parsed.metadata->elements.size(), 2u);
    // The two good text tags keep their order, so c lands at index 1.
    EXPECT_EQ(parsed.metadata->elements[1].id, "c");
    // Each skipped tag adds one warning.
    EXPECT_EQ(parsed.warnings.size(), 2u);
}

}  // namespace
}  // namespace vantorell
