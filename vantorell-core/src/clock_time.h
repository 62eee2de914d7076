#pragma once

#include <cstdint>

namespace vantorell {

// The local time of day that one frame shows.
struct ClockTime {
    std::uint32_t hour = 0;         // 0 to 23
    std::uint32_t minute = 0;       // 0 to 59
    std::uint32_t second = 0;       // 0 to 59
    std::uint32_t millisecond = 0;  // 0 to 999

    static constexpr ClockTime midnight() { return ClockTime{}; }
    friend constexpr bool operator==(const ClockTime&, const ClockTime&) = default;
};

}  // namespace vantorell
