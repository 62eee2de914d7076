#pragma once

#include <chrono>

namespace vantorell::renderer {

// The pace of loading frames and of continuous redraws.
inline constexpr std::chrono::milliseconds FRAME_INTERVAL{16};

}  // namespace vantorell::renderer
