// The text forms every reader and writer of settings goes through: colours, time formats and
// whole numbers.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "settings/setting_value.h"

namespace vantorell {
namespace {

// Gives the value of one hexadecimal digit in either case, and nothing for any other byte.
std::optional<std::uint32_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Trace: " ##FF8000 " is trimmed, loses every leading '#', and gives 0xFF8000, so r is 255, g is
// 128 and b is 0.
std::optional<Rgb> parse_color(std::string_view text) {
    text = trim_unicode_whitespace(text);
    while (text.starts_with('#')) text.remove_prefix(1);
    // The length counts bytes and includes any "+", so "+abcde" passes and reads as 0x0abcde: r
    // 10, g 188, b 222.
    if (text.size() != 6) return std::nullopt;
    // A "+" sign in the first place is accepted, as unsigned hexadecimal reading does.
    std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    std::uint32_t value = 0;
    for (char c : digits) {
        std::optional<std::uint32_t> d = hex_digit(c);
        if (!d) return std::nullopt;
        value = value * 16 + *d;
    }
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
}

// Writes lowercase, two digits a channel, so parse_color reads it back to the same Rgb.
std::string format_color(Rgb rgb) {
    return fmt::format("#{:02x}{:02x}{:02x}", rgb.r, rgb.g, rgb.b);
}

std::optional<TimeFormat> parse_time_format(std::string_view text) {
    text = trim_unicode_whitespace(text);
    if (text == "auto") return TimeFormat::Auto;
    if (text == "12") return TimeFormat::Hours12;
    if (text == "24") return TimeFormat::Hours24;
    return std::nullopt;
}

// Accepts surrounding white space, one sign and ASCII digits only; "", "+" and "1.5" give nothing.
std::optional<std::int32_t> parse_int(std::string_view text) {
    text = trim_unicode_whitespace(text);
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!is_ascii_digit(c)) return std::nullopt;
    // Read the magnitude wide enough for -2147483648 and refuse what does not fit.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A digit string too long for 64 bits makes from_chars report out of range, which is refused
    // here.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t kMaxPositive = 2147483647;
    // The limit is one higher when negative: "-2147483648" is accepted, but "2147483648" is not.
    if (magnitude > kMaxPositive + (negative ? 1 : 0)) return std::nullopt;
    // Negating in 64 bits keeps -2147483648 from overflowing before the narrowing cast.
    std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude)
                                  : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

}  // namespace vantorell
