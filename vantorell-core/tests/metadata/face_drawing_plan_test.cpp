/*
 * Checks face_drawing_plan, which lists the names a parsed face needs from its drawing. Also
 * checks face_drawing_check, whose result parse_metadata takes to refuse a face before any marker
 * is measured. The built-in face asset is set against faces given as outside text.
 */
#include "metadata/face_drawing_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "assets/brimcove_svg.h"
#include "face_fixture.h"

namespace vantorell {
namespace {

using testing::face;

// Pivot markers and glyph at markers both go to markers, in element order. Each rotate is listed
// as a group, with a pivot or with a centre. A plain sprite gives a frame base, a glyph sprite
// gives its glyph prefix, and the text part adds to none of the four lists.
TEST(FaceDrawingPlan, ListsWhatThePartsDraw) {
    const std::string svg = face(
        "<rotate id='hand' value='0' pivot='dot'/>"
        "<rotate id='arm' value='0' center-x='1' center-y='1'/>"
        "<sprite id='frames' value='0'/>"
        "<sprite id='digit' value='0' glyphs='dg' at='spot'/>"
        "<text id='number' value='0'/>",
        "", "<circle id='dot' r='2'/><circle id='spot' r='2'/>");
    const auto metadata = parse_metadata(svg, {});
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    const svg::FaceDrawingPlan plan = face_drawing_plan(*metadata);
    EXPECT_EQ(plan.markers, (std::vector<std::string>{"dot", "spot"}));
    EXPECT_EQ(plan.groups, (std::vector<std::string>{"hand", "arm"}));
    EXPECT_EQ(plan.frame_bases, (std::vector<std::string>{"frames"}));
    EXPECT_EQ(plan.glyph_prefixes, (std::vector<std::string>{"dg"}));
}

// A pivot marker whose drawing ends the SVG library: the marker phase would measure it in
// the process.
constexpr const char* ABORTING_MARKER = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">
  <filter id="f" x="0" y="0" width="1" height="1">
    <feFlood flood-color="green" x="0" y="0" width="0" height="0"
             result="r"/>
    <feTile in="r"/>
  </filter>
  <g id="hand"><rect width="200" height="200" filter="url(#f)"/></g>
  <vantorell><rotate id="hand" value="0" pivot="hand"/></vantorell>
</svg>)svg";

// The check is made from the same text. The error wraps the SIGABRT the library raised while
// drawing the whole face inside the load error.
TEST(FaceDrawingPlan, TheCheckRefusesTheFaceBeforeAnyMarkerIsMeasured) {
    const auto metadata = parse_metadata(ABORTING_MARKER, {}, face_drawing_check(ABORTING_MARKER));
    ASSERT_FALSE(metadata.ok());
    EXPECT_EQ(metadata.error(), "Failed to load SVG: the SVG library stopped while drawing the "
                                "face: the whole drawing (SIGABRT)");
}

// For a drawing the library handles, the checked parse gives the same transform as the plain one,
// compared through debug_string.
TEST(FaceDrawingPlan, TheCheckedParseGivesWhatThePlainOneGives) {
    const std::string svg = face("<rotate id='hand' value='$hour * 30' pivot='dot'/>", "",
                                 "<g id='hand'><rect width='4' height='40'/></g>"
                                 "<circle id='dot' cx='180' cy='180' r='2'/>");
    const auto plain = parse_metadata(svg, {});
    const auto checked = parse_metadata(svg, {}, face_drawing_check(svg));
    ASSERT_TRUE(plain.ok() && checked.ok());
    ASSERT_EQ(checked->elements.size(), 1u);
    EXPECT_EQ(debug_string(checked->elements[0].transform),
              debug_string(plain->elements[0].transform));
}

// The exact built-in bytes get no check, which converts to false. One trailing space already makes
// the text count as an outside face.
TEST(FaceDrawingPlan, OnlyFacesFromOutsideAreTried) {
    // The built-in face is tried by the face check's own tests instead.
    const std::string builtin(reinterpret_cast<const char*>(assets::brimcove_svg.data()),
                              assets::brimcove_svg.size());
    EXPECT_FALSE(face_drawing_check(builtin));
    EXPECT_TRUE(face_drawing_check(builtin + " "));
    EXPECT_TRUE(face_drawing_check(ABORTING_MARKER));
}

}  // namespace
}  // namespace vantorell
