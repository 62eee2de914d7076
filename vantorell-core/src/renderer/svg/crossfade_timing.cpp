/*
 * Turns elapsed time and a fade length in whole milliseconds into an end test and an opacity.
 */
#include "renderer/svg/crossfade_timing.h"

#include <algorithm>
#include <cstdint>

namespace vantorell::renderer {

namespace {

// A negative elapsed time is clamped to 0.
std::uint64_t whole_nanoseconds(std::chrono::nanoseconds elapsed) {
    return elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(elapsed.count());
}

// Whole seconds and the sub-second remainder are converted separately, so no large nanosecond or
// millisecond count is turned into a float.
float seconds_of(std::uint64_t whole_seconds, std::uint64_t nanoseconds) {
    return static_cast<float>(whole_seconds) + static_cast<float>(nanoseconds) / 1000000000.0f;
}

}  // namespace

bool crossfade_finished(std::chrono::nanoseconds elapsed, FadeDuration duration) {
    // elapsed >= d ms exactly when its whole milliseconds reach d.
    return whole_nanoseconds(elapsed) / 1'000'000 >= duration.count();
}

float crossfade_opacity(std::chrono::nanoseconds elapsed, FadeDuration duration) {
    const std::uint64_t ms = duration.count();
    if (ms == 0) return 0.0f;
    const std::uint64_t ns = whole_nanoseconds(elapsed);
    // Example: 1500 ms gives seconds_of(1, 500000000) = 1.5 s; an elapsed 0.75 s then gives 1 -
    // 0.5 = 0.5.
    const float d = seconds_of(ms / 1000, ms % 1000 * 1'000'000);
    const float e = seconds_of(ns / 1'000'000'000, ns % 1'000'000'000);
    // Clamped so times past the end give 0, never a negative opacity.
    return std::min(1.0f, std::max(0.0f, 1.0f - e / d));
}

}  // namespace vantorell::renderer
