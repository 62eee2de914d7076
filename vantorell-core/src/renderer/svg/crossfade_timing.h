#pragma once

// The clock of a cross-fade: when it is over and how opaque the old look still is. Fade
// times are whole milliseconds in 64 bits, so they are never turned into nanoseconds (a
// long fade would overflow the count).

#include <chrono>

#include "metadata/fade_duration.h"

namespace vantorell::renderer {

// Whether `elapsed` (negative counts as 0) has reached `duration`.
bool crossfade_finished(std::chrono::nanoseconds elapsed, FadeDuration duration);

// 1 at the start, falling to 0 at the end; 0 for a fade of zero length. Both times are
// taken in seconds as 32-bit floats.
float crossfade_opacity(std::chrono::nanoseconds elapsed, FadeDuration duration);

}  // namespace vantorell::renderer
