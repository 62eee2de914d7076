/*
 * Checks the marker phase, which turns rotate pivots and glyph at markers into points in drawing
 * units once the metadata tags are read. Faces come from the markers.svg test data file. The
 * metadata contents are swapped out to build failing cases. A marker fault fails the whole parse
 * instead of giving a warning.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "face_fixture.h"

namespace vantorell {
namespace {

using testing::parse_with_warnings;

// Reads the whole file found under VANTORELL_TEST_DATA. A missing file gives an empty string,
// which then fails to parse.
std::string read_fixture(std::string_view name) {
    std::ifstream file(std::string(VANTORELL_TEST_DATA) + "/" + std::string(name));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Besides the measured centre, the rotate keeps the pivot name it was given.
TEST(MarkerPhase, CentresOfTheMarkersInDrawingUnits) {
    const auto parsed = parse_with_warnings(read_fixture("markers.svg"));
    ASSERT_TRUE(parsed.metadata.ok()) << parsed.metadata.error();
    EXPECT_TRUE(parsed.warnings.empty());
    const auto& elements = parsed.metadata->elements;
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].transform.rotate()->center, (DrawingPoint{180.0f, 180.0f}));
    EXPECT_EQ(elements[0].transform.rotate()->pivot, std::string("pin"));
    EXPECT_EQ(elements[1].transform.sprite()->glyphs->position, (DrawingPoint{200.0f, 185.0f}));
    EXPECT_EQ(elements[2].transform.sprite()->glyphs->position, (DrawingPoint{180.0f, 180.0f}));
}

TEST(MarkerPhase, FailuresFailTheWholeParse) {
    const std::string base = read_fixture("markers.svg");
    // Replaces everything between <vantorell> and </vantorell> in the fixture with the given tags.
    const auto with_tags = [&](std::string_view tags) {
        std::string svg = base;
        const auto start = svg.find("<vantorell>") + std::string_view("<vantorell>").size();
        const auto end = svg.find("</vantorell>");
        return svg.replace(start, end - start, tags);
    };
    // A pivot together with center-x/center-y is refused, and an empty pivot name counts as not
    // found. In the last case only h2's pivot is reported, not the sprite's marker y that follows
    // it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<sprite id='digits' value='1' glyphs='d' at='dot2'/>", "Marker 'dot2' of element 'digits' not found"},
        {"<sprite id='digits' value='1' glyphs='d' at='hidden'/>", "Marker 'hidden' of element 'digits' not found"},
        {"<rotate id='hand' value='1' pivot='pin' center-x='1' center-y='2'/>",
         "Element 'hand' has both pivot and center-x/center-y, use one of them"},
        {"<rotate id='hand' value='1' pivot='nowhere'/>", "Pivot marker 'nowhere' of element 'hand' not found"},
        {"<rotate id='hand' value='1' pivot=''/>", "Pivot marker '' of element 'hand' not found"},
        {"<rotate id='hand' value='1' pivot='pin'/><rotate id='h2' value='1' pivot='x'/>"
         "<sprite id='s' value='1' glyphs='d' at='y'/>",
         "Pivot marker 'x' of element 'h2' not found"},
    };
    for (const auto& [tags, error] : cases) {
        const auto parsed = parse_with_warnings(with_tags(tags));
        ASSERT_FALSE(parsed.metadata.ok()) << tags;
        EXPECT_EQ(parsed.metadata.error(), error);
    }
}

// A root that is no SVG element still parses when no part names a marker. Adding a pivot makes the
// phase load the SVG, which then fails with its own prefix.
TEST(MarkerPhase, RunsOnlyWhenSomePartNamesAMarker) {
    // Well-formed XML that the SVG library refuses: the root is no SVG element.
    const std::string not_svg = "<clock><vantorell><rotate id='h' value='1' center-x='1' center-y='2'/>"
                                "<sprite id='s' value='1'/></vantorell></clock>";
    const auto parsed = parse_metadata(not_svg, {});
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->elements.size(), 2u);

    const std::string with_pivot = "<clock><vantorell><rotate id='h' value='1' pivot='p'/></vantorell></clock>";
    const auto failed = parse_metadata(with_pivot, {});
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().starts_with("Failed to parse SVG for markers: ")) << failed.error();
}

}  // namespace
}  // namespace vantorell
