/*
 * Turns a window size into the message screen's positions and writes the title and lines as an SVG
 * document at those positions. layout_message gives the numbers, and message_svg puts them into
 * text elements through append_text, which formats each coordinate with shortest_float_text and
 * each string with escape_message_text.
 */
#include "renderer/message_layout.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace vantorell::renderer {

MessageLayout layout_message(std::uint32_t width, std::uint32_t height) {
    // In 32-bit float and in this order, so the numbers written into the document are exact.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    MessageLayout layout;
    // For 1920 x 1080: s = 216, logo_left = (1920 - 216) * 0.5 = 852, logo_top = 540 - 216 = 324.
    layout.logo_side = std::min(w, h) * 0.2f;
    layout.logo_left = (w - layout.logo_side) * 0.5f;
    layout.logo_top = h * 0.5f - layout.logo_side;
    // Below a height of 375 pixels the 12-pixel floor wins: at H = 300, H * 0.032 is 9.6, so the
    // title is 12.
    layout.title_size = std::max(h * 0.032f, 12.0f);
    layout.title_baseline =
        2.2f * layout.title_size + (layout.logo_side + layout.logo_top);
    layout.anchor_x = 0.5f * w;
    layout.line_size = layout.title_size * 0.7f;
    return layout;
}

std::string escape_message_text(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else {
            // Quotes and '>' pass through unchanged; in this file the result is only placed as
            // element content.
            escaped += c;
        }
    }
    return escaped;
}

std::string shortest_float_text(float value) {
    // Fixed notation of a float needs at most 39 integer and 45 fractional digits.
    char text[128];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, written.ptr);
}

namespace {

void append_text(std::string& svg, float x, float y, float size, std::string_view fill,
                 std::string_view text) {
    svg += fmt::format(R"(<text x="{}" y="{}" font-size="{}" fill="{}">{}</text>)",
                       shortest_float_text(x), shortest_float_text(y),
                       shortest_float_text(size), fill, escape_message_text(text));
}

}  // namespace

std::string message_svg(std::uint32_t width, std::uint32_t height, std::string_view title,
                        const std::vector<std::string>& lines) {
    const MessageLayout layout = layout_message(width, height);
    // The root's text-anchor centres every text element on its x, which is why each one is given
    // anchor_x.
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" )"
        R"(font-family="sans-serif" text-anchor="middle">)",
        width, height);
    append_text(svg, layout.anchor_x, layout.title_baseline, layout.title_size, "#e0e0e0",
                title);
    // The first line's baseline lies 0.8 f plus 1.5 line sizes below the title's: with f = 12,
    // that is 9.6 + 12.6 = 22.2 pixels.
    float y = layout.title_size * 0.8f + layout.title_baseline;
    for (const std::string& line : lines) {
        y = layout.line_size * 1.5f + y;
        append_text(svg, layout.anchor_x, y, layout.line_size, "#a0a0a0", line);
    }
    svg += "</svg>";
    return svg;
}

}  // namespace vantorell::renderer
