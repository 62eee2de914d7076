#pragma once

// A trial drawing of a clock face in a child process. The SVG library ends the whole process
// with an abort on some degenerate drawings (a panic inside it cannot cross its C interface),
// so a face is drawn once where an abort can only end the child, before the program draws any
// of it itself.
//
// Contract for the caller (renderer creation, when it loads a face):
// - Call it on the main thread before any thread of the program's own is started and before
//   anything of the face has been measured or drawn in the process: the marker phase of the
//   metadata parse measures markers, so use the parse_metadata overload that runs a check
//   between the tag walk and the marker phase (metadata/metadata_parser.h), with a plan made
//   by face_drawing_plan (metadata/face_drawing_plan.h).
// - The child does nothing but parse and draw, and then ends with _exit: no atexit handler, no
//   flush of the parent's stdio, no log record (it draws without the system's fonts, so it
//   never builds the font database either); its standard error goes nowhere.
// - Error (wrap it as "Failed to load SVG: {}"): "the SVG library stopped while drawing the
//   face: {} ({})" with what was being drawn ("the whole drawing", "marker 'm'",
//   "group 'hand'") and the signal's name. A text that does not parse, a missing id or a
//   group without a box are no failures here: the ordinary steps report them.
// - Bounded: a child still drawing after `time_limit` is killed and the check succeeds with a
//   warning, so that a slow face is loaded as it would be without the check. A child forked
//   from a process whose other threads hold the SVG library's own thread pool (a process
//   that drew filters before) cannot finish filters and ends this way too.
// - When no child can be made (no process slots, no memory), the check is skipped with a
//   warning and succeeds.
// - The library's one-time set-up runs in the calling process before the fork (the program
//   needs it there anyway), so that each child only draws.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace vantorell::svg {

// What the program will measure and draw of a face.
struct FaceDrawingPlan {
    // Measured as the marker phase measures them (bounding box, without fonts).
    std::vector<std::string> markers;
    // Each drawn alone where it lies in the drawing (hands, digit groups).
    std::vector<std::string> groups;
    // Frame groups "{base}_0" to "{base}_9", as many as exist in a row: each drawn alone.
    std::vector<std::string> frame_bases;
    // Glyph groups "{prefix}_0" to "{prefix}_9", as many as exist in a row: each cropped.
    std::vector<std::string> glyph_prefixes;
};

// A real face draws at the check's small size in milliseconds, one with large filters in a
// second or so; the window is still hidden while the check runs.
inline constexpr std::chrono::milliseconds FACE_CHECK_TIME_LIMIT{3'000};

// The side of the box the trial drawings are fitted into, in pixels.
inline constexpr std::uint32_t FACE_CHECK_SIDE = 64;

// Draws the whole drawing, measures the markers and draws every part of `plan` (ids listed
// twice are drawn once) in a child process, and waits for it.
Result<void> check_face_drawing(std::string_view svg, const FaceDrawingPlan& plan,
                                std::chrono::milliseconds time_limit = FACE_CHECK_TIME_LIMIT);

}  // namespace vantorell::svg
