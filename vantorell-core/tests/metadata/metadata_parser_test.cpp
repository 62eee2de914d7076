/*
 * Checks parse_metadata and the steps it takes: reading the XML, finding the metadata elements and
 * reading declared options. It also covers overriding those options with settings, the background
 * colour, the size attribute and the order of warnings. Helpers build times and settings maps, and
 * read an option back through a text element's formula. XML faults fail the parse. Faults in
 * options, settings and size give a warning and a fallback while the parse still succeeds.
 */
#include <gtest/gtest.h>

#include "face_fixture.h"
#include "metadata/face_options.h"
#include "metadata/metadata_parser.h"

namespace vantorell {
namespace {

using testing::face;
using testing::parse_with_warnings;

// Gives a time with only hour and minute set.
ClockTime at(std::uint32_t hour, std::uint32_t minute) { return ClockTime{hour, minute, 0, 0}; }

// Inserts the pairs into a SettingsMap in the order given.
SettingsMap settings_of(std::initializer_list<std::pair<std::string_view, SettingValue>> entries) {
    SettingsMap map;
    for (const auto& [key, value] : entries) map.insert(key, value);
    return map;
}

// The options map as the face's formulas see it, read back through a text tag.
double option_number(const ClockMetadata& metadata, std::size_t element) {
    // Evaluates the text element's formula at midnight, so a text part valued $n shows what option
    // n holds.
    return *metadata.elements.at(element).transform.text()->value_expr.evaluate(at(0, 0))->as_number();
}

// Empty text, an unclosed tag, an undefined entity and plain words all fail before any message is
// logged.
TEST(MetadataDocument, MalformedXmlFailsAndLogsNothing) {
    for (std::string_view text : {"", "<svg><vantorell></svg>", "<svg>&bad;</svg>", "not xml"}) {
        const auto parsed = parse_with_warnings(text);
        ASSERT_FALSE(parsed.metadata.ok()) << text;
        EXPECT_TRUE(parsed.metadata.error().starts_with("Failed to parse SVG: ")) << parsed.metadata.error();
        EXPECT_TRUE(parsed.all_messages.empty());
    }
    // The error carries the parser's message and position.
    EXPECT_EQ(parse_metadata("<svg><g></svg>", {}).error(),
              "Failed to parse SVG: mismatched tag at line 1, column 11");
}

// Without a metadata element there are no elements, actions or size. The background still comes
// from a colour setting, and stays unset without one.
TEST(MetadataDocument, NoMetadataElementGivesAnEmptyModel) {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><g id='a'/></svg>";
    const auto settings = settings_of({{"backgroundcolor", SettingValue::color(Rgb{1, 2, 3})}});
    const auto parsed = parse_with_warnings(svg, settings);
    ASSERT_TRUE(parsed.metadata.ok());
    EXPECT_TRUE(parsed.metadata->elements.empty());
    EXPECT_TRUE(parsed.metadata->style_actions.empty());
    EXPECT_FALSE(parsed.metadata->size.has_value());
    EXPECT_EQ(parsed.metadata->background, (Rgb{1, 2, 3}));
    EXPECT_TRUE(parsed.warnings.empty());
    EXPECT_EQ(parse_metadata(svg, {})->background, std::nullopt);
}

// Metadata elements are found by local name in any namespace and at any depth, including inside
// <metadata> and under an empty xmlns. The match is case sensitive, so Vantorell is skipped
// silently. Only the first element's size, 50, is kept.
TEST(MetadataDocument, MetadataElementsInAnyNamespaceAnywhere) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:v='urn:vantorell'>"
        "<metadata><vantorell size='50'><text id='a' value='1'/></vantorell></metadata>"
        "<v:vantorell size='70'><v:text id='b' value='2'/></v:vantorell>"
        "<g><vantorell xmlns=''><text id='c' value='3'/></vantorell></g>"
        "<Vantorell><text id='ignored' value='4'/></Vantorell>"
        "</svg>";
    const auto parsed = parse_with_warnings(svg);
    ASSERT_TRUE(parsed.metadata.ok());
    ASSERT_EQ(parsed.metadata->elements.size(), 3u);
    EXPECT_EQ(parsed.metadata->elements[0].id, "a");
    EXPECT_EQ(parsed.metadata->elements[1].id, "b");
    EXPECT_EQ(parsed.metadata->elements[2].id, "c");
    EXPECT_EQ(parsed.metadata->size->source(), "50");
    EXPECT_TRUE(parsed.warnings.empty());
}

// A nested metadata element warns as an unknown tag, yet its contents are still walked after the
// outer element's other tags, giving the order a, c, b.
TEST(MetadataDocument, NestedMetadataIsReportedThenWalked) {
    const std::string svg = face("<text id='a' value='1'/><vantorell><text id='b' value='2'/></vantorell>"
                                 "<text id='c' value='3'/>");
    const auto parsed = parse_with_warnings(svg);
    ASSERT_TRUE(parsed.metadata.ok());
    ASSERT_EQ(parsed.metadata->elements.size(), 3u);
    EXPECT_EQ(parsed.metadata->elements[0].id, "a");
    EXPECT_EQ(parsed.metadata->elements[1].id, "c");
    EXPECT_EQ(parsed.metadata->elements[2].id, "b");
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"<vantorell> ignored: unknown tag"});
}

// The root itself can be the metadata element. Comments and whitespace are skipped, and a trailing
// % is removed from the size.
TEST(MetadataDocument, TheRootElementCanBeTheMetadataElement) {
    const auto parsed = parse_with_warnings("<vantorell size='40%'><!-- c --> <rotate id='h' value='$hour'/></vantorell>");
    ASSERT_TRUE(parsed.metadata.ok());
    EXPECT_EQ(parsed.metadata->elements.size(), 1u);
    EXPECT_EQ(parsed.metadata->size->source(), "40");
}

// Holds one option tag, the value it should declare (nullopt when dropped) and the exact warning.
struct OptionCase {
    std::string_view tag;
    std::optional<SettingValue> value;
    std::string_view warning;  // empty: none
};

// Values are trimmed. Only lower-case true and false are accepted, #rrggbb needs six hex digits in
// either case, and a whole number may carry a sign. 2147483648 is one past the largest 32-bit int
// and is refused. Warnings escape quotes, backslashes, tabs and newlines, and a name in another
// namespace does not count.
TEST(FaceOptions, ValueKindsAndRefusals) {
    const OptionCase cases[] = {
        {"<option name='o' value=' true '/>", SettingValue::boolean(true), ""},
        {"<option name='o' value='false'/>", SettingValue::boolean(false), ""},
        {"<option name='o' value='#FF0000'/>", SettingValue::color(Rgb{255, 0, 0}), ""},
        {"<option name='o' value='+5'/>", SettingValue::number(5), ""},
        {"<option name='o' value='-12'/>", SettingValue::number(-12), ""},
        {"<option name='o' value='True'/>", std::nullopt,
         "Option o ignored: its value \"True\" must be true, false, #rrggbb or a whole number"},
        {"<option name='o' value='yes'/>", std::nullopt,
         "Option o ignored: its value \"yes\" must be true, false, #rrggbb or a whole number"},
        {"<option name='o' value=''/>", std::nullopt,
         "Option o ignored: its value \"\" must be true, false, #rrggbb or a whole number"},
        {"<option name='o' value='#abc'/>", std::nullopt,
         "Option o ignored: its value \"#abc\" must be true, false, #rrggbb or a whole number"},
        {"<option name='o' value='ff0000'/>", std::nullopt,
         "Option o ignored: its value \"ff0000\" must be true, false, #rrggbb or a whole number"},
        {"<option name='o' value='2147483648'/>", std::nullopt,
         "Option o ignored: its value \"2147483648\" must be true, false, #rrggbb or a whole number"},
        {"<option name='o' value='a&quot;b\\c&#9;&#10;'/>", std::nullopt,
         "Option o ignored: its value \"a\\\"b\\\\c\\t\\n\" must be true, false, #rrggbb or a whole number"},
        {"<option value='1'/>", std::nullopt, "Option ignored: it has no name"},
        {"<option name='size'/>", std::nullopt, "Option size ignored: it has no value"},
        {"<option xmlns:q='urn:q' q:name='o' value='1'/>", std::nullopt, "Option ignored: it has no name"},
    };
    // Calls parse_document and declared_options directly, with a fresh log capture for each case.
    for (const OptionCase& c : cases) {
        log::LogCapture capture;
        const auto doc = parse_document(face(c.tag));
        ASSERT_TRUE(doc.ok());
        const auto declared = declared_options(*doc);
        if (c.value) {
            ASSERT_EQ(declared.size(), 1u) << c.tag;
            EXPECT_EQ(declared[0].value, *c.value) << c.tag;
        } else {
            EXPECT_TRUE(declared.empty()) << c.tag;
        }
        const auto warnings = capture.messages(log::Level::Warn);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << c.tag;
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{std::string(c.warning)}) << c.tag;
        }
    }
}

// Names keep their spaces, and an unknown tag beside the option does not stop it being declared.
TEST(FaceOptions, NamesAreTakenAsWritten) {
    const auto doc = parse_document(face("<option name=' Seconds ' value='1'/><blink/>"));
    const auto declared = declared_options(*doc);
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_EQ(declared[0].name, " Seconds ");
}

// For repeated names the last valid declaration wins: 3, since x is refused. An option declared in
// a later metadata element is visible to a formula written before it, so early reads late as 7.
TEST(FaceOptions, LaterDeclarationWinsAndEveryFormulaSeesEveryOption) {
    const std::string svg =
        "<svg><vantorell><text id='early' value='$late'/>"
        "<option name='n' value='1'/><option name='n' value='x'/><option name='n' value='3'/>"
        "</vantorell><vantorell><option name='late' value='7'/><text id='n' value='$n'/></vantorell></svg>";
    const auto parsed = parse_with_warnings(svg);
    ASSERT_TRUE(parsed.metadata.ok());
    ASSERT_EQ(parsed.metadata->elements.size(), 2u);
    EXPECT_EQ(option_number(*parsed.metadata, 0), 7);
    EXPECT_EQ(option_number(*parsed.metadata, 1), 3);
    EXPECT_EQ(parsed.warnings,
              std::vector<std::string>{
                  "Option n ignored: its value \"x\" must be true, false, #rrggbb or a whole number"});
}

// Holds the declared value of o, the setting given for o, the value expected after override and
// the warning.
struct OverrideCase {
    SettingValue declared;
    SettingValue setting;
    SettingValue result;
    std::string_view warning;
};

// A setting replaces a declaration only when their kinds match. A 12- or 24-hour time format may
// also replace a number. Auto is refused with its own warning, and mismatches are named in debug
// form. The undeclared setting other adds nothing to the result.
TEST(SettingOverrides, ByTheSettingsKind) {
    const auto b = SettingValue::boolean(true);
    const auto c = SettingValue::color(Rgb{255, 0, 0});
    const auto n = SettingValue::number(1);
    const auto h12 = SettingValue::time_format(TimeFormat::Hours12);
    const auto h24 = SettingValue::time_format(TimeFormat::Hours24);
    const auto aut = SettingValue::time_format(TimeFormat::Auto);
    const char* auto_warning =
        "Setting o = auto ignored: the settings give the time format of the system in its place";
    const OverrideCase cases[] = {
        {b, SettingValue::boolean(false), SettingValue::boolean(false), ""},
        {c, SettingValue::color(Rgb{0, 0, 1}), SettingValue::color(Rgb{0, 0, 1}), ""},
        {n, SettingValue::number(500), SettingValue::number(500), ""},
        {n, h12, h12, ""},
        {n, h24, h24, ""},
        {n, SettingValue::boolean(false), n,
         "Setting o = Boolean(false) ignored: the clock declares it as Number(1)"},
        {b, c, b, "Setting o = Color((255, 0, 0)) ignored: the clock declares it as Boolean(true)"},
        {c, n, c, "Setting o = Number(1) ignored: the clock declares it as Color((255, 0, 0))"},
        {b, h12, b, "Setting o = TimeFormat(Hours12) ignored: the clock declares it as Boolean(true)"},
        {n, aut, n, auto_warning},
        {b, aut, b, auto_warning},
    };
    for (const OverrideCase& c : cases) {
        log::LogCapture capture;
        SettingsMap settings;
        settings.insert("o", c.setting);
        settings.insert("other", SettingValue::number(3));
        const auto result = apply_setting_overrides({{"o", c.declared}}, settings);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].value, c.result) << c.warning;
        const auto warnings = capture.messages(log::Level::Warn);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << debug_string(c.setting);
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{std::string(c.warning)});
        }
    }
}

// Each declaration is matched by exact name on its own. N keeps 2, and the third n keeps true
// because a number setting cannot replace a boolean.
TEST(SettingOverrides, EachDeclarationIsOverriddenOnItsOwnAndCaseMatters) {
    SettingsMap settings;
    settings.insert("n", SettingValue::number(9));
    const auto result = apply_setting_overrides(
        {{"n", SettingValue::number(1)}, {"N", SettingValue::number(2)}, {"n", SettingValue::boolean(true)}},
        settings);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].value, SettingValue::number(9));
    EXPECT_EQ(result[1].value, SettingValue::number(2));
    EXPECT_EQ(result[2].value, SettingValue::boolean(true));
}

// An Hours12 setting on a number option reads as 12 in formulas.
TEST(SettingOverrides, TimeFormatOptionReadsAsTwelve) {
    const std::string svg = face("<option name='format' value='24'/><text id='t' value='$format'/>");
    const auto parsed = parse_with_warnings(
        svg, settings_of({{"format", SettingValue::time_format(TimeFormat::Hours12)}}));
    ASSERT_TRUE(parsed.metadata.ok());
    EXPECT_EQ(option_number(*parsed.metadata, 0), 12);
}

// A colour option sets the background, and a colour setting replaces it. A colour setting still
// applies when the option is a number. A number option, or a number setting alone, gives no
// background.
TEST(Background, FromTheOptionsThenTheSettings) {
    const auto setting_colour = SettingValue::color(Rgb{0, 0, 9});
    struct Case {
        std::string_view tags;
        SettingsMap settings;
        std::optional<Rgb> background;
    };
    const Case cases[] = {
        {"<option name='backgroundcolor' value='#102030'/>", {}, Rgb{16, 32, 48}},
        {"<option name='backgroundcolor' value='#102030'/>", settings_of({{"backgroundcolor", setting_colour}}),
         Rgb{0, 0, 9}},
        {"<option name='backgroundcolor' value='5'/>", settings_of({{"backgroundcolor", setting_colour}}),
         Rgb{0, 0, 9}},
        {"<option name='backgroundcolor' value='5'/>", {}, std::nullopt},
        {"", settings_of({{"backgroundcolor", SettingValue::number(4)}}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto metadata = parse_metadata(face(c.tags), c.settings);
        ASSERT_TRUE(metadata.ok());
        EXPECT_EQ(metadata->background, c.background) << c.tags;
    }
}

// Holds the size attribute text, the formula source expected (nullopt for the default size) and
// the warning.
struct SizeCase {
    std::string_view attribute;
    std::optional<std::string_view> formula;
    std::string_view warning;
};

// Outer spaces and then a trailing % are removed, so ' 75 % ' keeps '75 '. The formula is
// evaluated at midnight, and a result outside 10 to 100, NaN and -inf included, warns and is taken
// to the nearer bound. A boolean or colour result falls back to the default size, and no attribute
// gives neither size nor warning.
TEST(SizeAttribute, FormulaTextsAndWarnings) {
    const SizeCase cases[] = {
        {"size='50%'", "50", ""},
        {"size='50'", "50", ""},
        {"size=' 50 '", "50", ""},
        {"size=' 75 % '", "75 ", ""},
        {"size='100'", "100", ""},
        {"size='10'", "10", ""},
        {"size='5'", "5", "Size 5% at midnight is taken as the nearest of 10% and 100%"},
        {"size='150.5%'", "150.5", "Size 150.5% at midnight is taken as the nearest of 10% and 100%"},
        {"size='0.0 / 0.0'", "0.0 / 0.0", "Size NaN% at midnight is taken as the nearest of 10% and 100%"},
        {"size='-1.0 / 0.0'", "-1.0 / 0.0", "Size -inf% at midnight is taken as the nearest of 10% and 100%"},
        {"", std::nullopt, ""},
        {"size='$hour > 3'", std::nullopt,
         "Default size used: size '$hour > 3' must give a number of percent, it gives true or false"},
        {"size=' #ff0000 '", std::nullopt,
         "Default size used: size ' #ff0000 ' must give a number of percent, it gives a color"},
    };
    for (const SizeCase& c : cases) {
        const auto parsed = parse_with_warnings(face("", c.attribute));
        ASSERT_TRUE(parsed.metadata.ok());
        if (c.formula) {
            ASSERT_TRUE(parsed.metadata->size.has_value()) << c.attribute;
            EXPECT_EQ(parsed.metadata->size->source(), *c.formula);
        } else {
            EXPECT_FALSE(parsed.metadata->size.has_value()) << c.attribute;
        }
        if (c.warning.empty()) {
            EXPECT_TRUE(parsed.warnings.empty()) << c.attribute;
        } else {
            EXPECT_EQ(parsed.warnings, std::vector<std::string>{std::string(c.warning)});
        }
    }
}

// A formula that does not compile falls back too; the warning adds the compile error to its
// prefix.
TEST(SizeAttribute, FormulaFailuresGiveTheDefaultSize) {
    const auto parsed = parse_with_warnings(face("", "size='$nowhere'"));
    ASSERT_TRUE(parsed.metadata.ok());
    EXPECT_FALSE(parsed.metadata->size.has_value());
    ASSERT_EQ(parsed.warnings.size(), 1u);
    const auto expected = ValueExpression::create("$nowhere", {});
    ASSERT_FALSE(expected.ok());
    EXPECT_EQ(parsed.warnings[0], "Default size used: " + expected.error());
}

// The first metadata element's size counts even when it has none, so the second one's 50 is
// ignored.
TEST(SizeAttribute, OnlyTheFirstMetadataElementsSizeCounts) {
    const std::string svg = "<svg><vantorell/><vantorell size='50'/></svg>";
    const auto parsed = parse_with_warnings(svg);
    ASSERT_TRUE(parsed.metadata.ok());
    EXPECT_FALSE(parsed.metadata->size.has_value());
}

// The size formula sees an option declared in a later element: 60 gives 0.6 at 1:00.
TEST(SizeAttribute, ReadsOptionsDeclaredAnywhere) {
    const std::string svg = "<svg><vantorell size='$s'/><vantorell><option name='s' value='60'/></vantorell></svg>";
    const auto metadata = parse_metadata(svg, {});
    ASSERT_TRUE(metadata.ok());
    EXPECT_EQ(metadata->size_fraction(at(1, 0)), 0.6f);
}

// Warnings follow the steps: options, setting overrides, size and then tags, even though <blink>
// comes first in the text.
TEST(MetadataWarnings, LoggedInStepOrder) {
    const std::string svg =
        "<svg><vantorell size='5'><blink/><option name='a' value='?'/><option name='b' value='1'/>"
        "</vantorell></svg>";
    const auto parsed = parse_with_warnings(svg, settings_of({{"b", SettingValue::boolean(true)}}));
    EXPECT_EQ(parsed.warnings,
              (std::vector<std::string>{
                  "Option a ignored: its value \"?\" must be true, false, #rrggbb or a whole number",
                  "Setting b = Boolean(true) ignored: the clock declares it as Number(1)",
                  "Size 5% at midnight is taken as the nearest of 10% and 100%",
                  "<blink> ignored: unknown tag",
              }));
}

// The face nests 100000 groups around one metadata element and adds 20000 show tags. The parse
// must get through both, and the show tags become style actions, not elements.
TEST(MetadataDocument, DeepAndLargeFacesDoNotCrash) {
    std::string svg = "<svg>";
    for (int i = 0; i < 100000; ++i) svg += "<g>";
    svg += "<vantorell><text id='t' value='1'/></vantorell>";
    for (int i = 0; i < 100000; ++i) svg += "</g>";
    svg += "<vantorell>";
    for (int i = 0; i < 20000; ++i) svg += "<show id='x' value='true'/>";
    svg += "</vantorell></svg>";
    const auto metadata = parse_metadata(svg, {});
    ASSERT_TRUE(metadata.ok());
    EXPECT_EQ(metadata->elements.size(), 1u);
    EXPECT_EQ(metadata->style_actions.size(), 20000u);
}

}  // namespace
}  // namespace vantorell
