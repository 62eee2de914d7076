#pragma once

// One pixmap drawn scaled into another with cairo.

#include "svg/pixmap.h"

namespace vantorell::svg {

// Draws `source` at (0, 0) of `target`, scaled so that it covers all of `target`, with
// opacity 1 and source-over blending. cairo has no filter named bicubic: its best filter
// (CAIRO_FILTER_BEST, cubic sampling with downscale pre-filtering) stands in for it.
void draw_scaled(const Pixmap& source, Pixmap& target);

}  // namespace vantorell::svg
