/*
 * Tests check_face_drawing, which draws a face under a time limit and reports whether the SVG
 * library died while drawing it. A face that makes the library abort must come back as an error
 * naming the signal, while the test process itself keeps running. Faces that draw, and faces that
 * do not even parse, both pass. When the limit runs out first, the check gives up: it logs a
 * warning and lets the face through unchecked.
 */
#include "svg/face_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "assets/brimcove_svg.h"
#include "log/capture.h"

namespace vantorell::svg {
namespace {

// Copies the bytes of the built-in face asset into a string, because check_face_drawing takes the
// face as text.
std::string builtin_face() {
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()),
            assets::brimcove_svg.size()};
}

// The SVG library asserts on a tile whose input region is empty, and its panic aborts.
constexpr const char* ABORTING_FACE = R"svg(
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">
  <filter id="f" x="0" y="0" width="1" height="1">
    <feFlood flood-color="green" x="0" y="0" width="0" height="0"
             result="r"/>
    <feTile in="r"/>
  </filter>
  <g id="hand"><rect width="200" height="200" filter="url(#f)"/></g>
</svg>)svg";

TEST(FaceCheck, AFaceThatAbortsTheLibraryIsRefusedAndTheProgramGoesOn) {
    // A generous limit: on a loaded machine the child may need seconds before it aborts.
    const auto checked = check_face_drawing(ABORTING_FACE, FaceDrawingPlan{{}, {"hand"}, {}, {}},
                                            std::chrono::seconds(60));
    // A refusal is what proves the abort was caught, since the test binary would not reach this
    // line if the library's panic had aborted the test process.
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(),
              "the SVG library stopped while drawing the face: the whole drawing (SIGABRT)");
}

TEST(FaceCheck, FacesThatDrawPassAndSoDoFacesThatDoNotParse) {
    // The plan names ids that the face does not have and repeats "hour_hand", so missing and
    // duplicate ids must not count as failures.
    const FaceDrawingPlan plan{{"hour_hand", "missing"},
                               {"hour_hand", "minute_hand", "second_hand", "glass", "hour_hand"},
                               {"missing"}, {"hour_hand"}};
    // Includes a truncated tag and an empty string, so a face the parser rejects still passes:
    // this check only refuses a face whose drawing stops the library.
    for (const std::string& svg : {builtin_face(), std::string("<svg"), std::string("")}) {
        const auto checked = check_face_drawing(svg, plan);
        EXPECT_TRUE(checked.ok()) << checked.error();
    }
}

// A limit of zero expires before any drawing can finish. The result is still ok, and exactly one
// warning is logged.
TEST(FaceCheck, AChildThatOutlivesTheLimitIsKilledAndTheFaceLoadsUnchecked) {
    log::LogCapture capture;
    const auto checked =
        check_face_drawing(builtin_face(), FaceDrawingPlan{}, std::chrono::milliseconds(0));
    EXPECT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(capture.messages(log::Level::Warn),
              std::vector<std::string>{"Face check stopped after 0s while drawing the whole "
                                       "drawing: the face is loaded unchecked"});
}

}  // namespace
}  // namespace vantorell::svg
