#pragma once

// A parsed drawing as a whole: where it draws, and drawing it onto an existing pixmap.

#include <optional>

#include "result.h"
#include "svg/pixmap.h"
#include "svg/render_tree.h"
#include "svg/transform.h"

namespace vantorell::svg {

// The area that the whole drawing covers, in drawing units (strokes included); none when it
// draws nothing.
std::optional<BoundingBox> drawing_bounds(const RenderTree& tree);

// Draws the whole drawing over what `target` shows, source-over; `transform` maps drawing
// units onto the target's pixels. Fails when the SVG library or cairo reports a failure.
Result<void> draw_tree(Pixmap& target, const RenderTree& tree, const Transform& transform);

}  // namespace vantorell::svg
