#pragma once

// Where the message screen puts its logo and text for a window size, and the SVG document
// that lays the text out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorell::renderer {

// Positions in window pixels, as 32-bit floats.
struct MessageLayout {
    float logo_side = 0;   // s: min(W, H) * 0.2
    float logo_left = 0;   // (W - s) * 0.5
    float logo_top = 0;    // H * 0.5 - s: the logo's bottom edge on the middle line
    float title_size = 0;  // f: max(H * 0.032, 12)
    float title_baseline = 0;  // y0: 2.2 f + (s + top)
    float anchor_x = 0;    // W * 0.5, text centred on it
    float line_size = 0;   // f * 0.7
};

MessageLayout layout_message(std::uint32_t width, std::uint32_t height);

// "&" as "&amp;", then "<" as "&lt;"; nothing else.
std::string escape_message_text(std::string_view text);

// The shortest decimal text that reads back as the same float, never with an exponent and
// without a fractional part when whole: 400, 19.2, 13.440001.
std::string shortest_float_text(float value);

// The document: the title, then each line 1.5 line sizes below the one before it.
std::string message_svg(std::uint32_t width, std::uint32_t height, std::string_view title,
                        const std::vector<std::string>& lines);

}  // namespace vantorell::renderer
