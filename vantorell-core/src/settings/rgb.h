#pragma once

#include <cstdint>

namespace vantorell {

// One sRGB colour, three 8-bit channels; written "#rrggbb".
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace vantorell
