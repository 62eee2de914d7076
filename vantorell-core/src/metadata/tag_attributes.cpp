/*
 * Parses the attributes that tags share: ids split at Unicode white space, fade in whole
 * milliseconds, the center-x/center-y pair and the glyphs/at pair. Each parser returns none when
 * its attribute is absent and an error when it is present but faulty, and the paired ones reject
 * half a pair. Numbers are checked against a strict decimal grammar before from_chars, and
 * out-of-range numbers are resolved from the text's decimal order.
 */
#include "metadata/tag_attributes.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "settings/unicode_whitespace.h"
#include "unicode/utf8_decode.h"
#include "unicode/white_space.h"

namespace vantorell {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Only ASCII letters are folded, which is all the inf and nan words need.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The power of ten of the first significant digit of a number in unsigned decimal notation
// that is not zero (digits, an optional fraction, an optional exponent); the exponent
// saturates, so that any length of text gives the right sign.
long long decimal_order(std::string_view text) {
    // Caps the exponent's magnitude at 10^12, so a long exponent text cannot overflow long long
    // and the sign of the order stays right.
    constexpr long long LIMIT = 1'000'000'000'000LL;
    const std::size_t mantissa_end = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, mantissa_end);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    // For `0.00123e5` the point is at 1 and the first significant digit at 4, so the order is -3,
    // and the exponent raises it to 2, matching 123. For `1234` the point is taken at the end,
    // giving 3. A mantissa of only zeros gives 0.
    long long order = first < point ? static_cast<long long>(point - first) - 1
                                    : -static_cast<long long>(first - point);
    if (mantissa_end < text.size()) {
        std::string_view digits = text.substr(mantissa_end + 1);
        const bool negative = digits.starts_with('-');
        if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
        long long exponent = 0;
        // The text has already passed parse_decimal_float's grammar, so only digits remain here.
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), LIMIT);
        order += negative ? -exponent : exponent;
    }
    return order;
}

// Decimal notation: an optional sign, digits with an optional fraction (at least one digit
// in all), an optional exponent; or inf, infinity, nan in any case after the sign.
std::optional<float> parse_decimal_float(std::string_view text) {
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading plus; it is put back
    // at the end.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // A sign before nan is dropped, so `-nan` gives a quiet NaN.
    if (equals_ignoring_case(text, "nan")) return std::numeric_limits<float>::quiet_NaN();

    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_ascii_digit(text[i])) ++i, ++exponent_digits;
        // An e with no exponent digits, as in `1e` or `1e+`, is rejected.
        if (exponent_digits == 0) return std::nullopt;
    }
    // Anything after the number, white space included, rejects the text, so callers trim first.
    if (i != text.size()) return std::nullopt;

    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Examples: `1e39` exceeds float's range and gives infinity, and `1e-50` gives 0. With the
    // sign put back, `-1e400` gives minus infinity.
    if (error == std::errc::result_out_of_range) {
        // Beyond float's range: overflow gives infinity, underflow zero. The direction comes
        // from the text, since the value may lie beyond double's range too (1e400).
        value = decimal_order(text) >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

Result<std::optional<float>> parse_coordinate(const xml::Document& doc, xml::NodeId tag,
                                              std::string_view name) {
    const auto written = doc.attribute_value(tag, name);
    if (!written) return std::optional<float>();
    // An absent attribute is no error. A present one must be a full number after trimming, and the
    // error quotes the untrimmed text.
    const auto value = parse_decimal_float(trim_unicode_whitespace(*written));
    if (!value) return make_error(fmt::format("{} must be a number, got '{}'", name, *written));
    return std::optional<float>(*value);
}

}  // namespace

std::vector<std::string> split_unicode_whitespace(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t piece_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A malformed byte is a character of its own, and no white space.
        const unicode::Utf8Step step = unicode::decode_utf8(text.substr(i));
        const std::size_t length = step.valid() ? step.length : 1;
        // White space ends the current piece. Runs of it, and white space at either end, give no
        // empty pieces, so ` a  b ` gives `a` and `b`.
        if (step.valid() && unicode::is_white_space(step.code_point)) {
            if (i > piece_start) pieces.emplace_back(text.substr(piece_start, i - piece_start));
            piece_start = i + length;
        }
        i += length;
    }
    if (text.size() > piece_start) pieces.emplace_back(text.substr(piece_start));
    return pieces;
}

Result<std::vector<std::string>> parse_ids(const xml::Document& doc, xml::NodeId tag) {
    // An absent id reads as empty text, so it fails with the same message as an id of only white
    // space. Repeated ids are kept.
    std::vector<std::string> ids = split_unicode_whitespace(doc.attribute_value(tag, "id").value_or(""));
    if (ids.empty()) return make_error("it needs id");
    return ids;
}

Result<std::optional<FadeDuration>> parse_fade(const xml::Document& doc, xml::NodeId tag) {
    const auto written = doc.attribute_value(tag, "fade");
    if (!written) return std::optional<FadeDuration>();
    std::string_view text = trim_unicode_whitespace(*written);
    // One leading plus is allowed after trimming. A minus, a fraction, an exponent or a number
    // beyond 64 bits fails, the last because from_chars reports it as out of range. `+250` gives
    // 250 ms, and `0` is accepted.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint64_t milliseconds = 0;
    const bool digits_only =
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits_only) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
        if (error == std::errc() && end == text.data() + text.size()) {
            return std::optional<FadeDuration>(FadeDuration(milliseconds));
        }
    }
    return make_error(fmt::format("fade must be a whole number of milliseconds, got '{}'", *written));
}

Result<std::optional<DrawingPoint>> parse_center(const xml::Document& doc, xml::NodeId tag) {
    auto x = parse_coordinate(doc, tag, "center-x");
    if (!x.ok()) return std::move(x).take_error();
    auto y = parse_coordinate(doc, tag, "center-y");
    if (!y.ok()) return std::move(y).take_error();
    // center-x is read first, so its error wins when both are faulty. One coordinate without the
    // other is an error.
    if (x->has_value() && y->has_value()) return std::optional<DrawingPoint>(DrawingPoint{**x, **y});
    if (!x->has_value() && !y->has_value()) return std::optional<DrawingPoint>();
    return make_error("center-x and center-y must be given together");
}

Result<std::optional<GlyphPlacement>> glyph_placement_from(std::optional<std::string_view> glyphs,
                                                           std::optional<std::string_view> at,
                                                           std::optional<FadeDuration> fade) {
    // The position is left none for the marker phase to fill from the centre of the `at` marker.
    if (glyphs && at) {
        return std::optional<GlyphPlacement>(
            GlyphPlacement{std::string(*glyphs), std::string(*at), std::nullopt, fade});
    }
    if (!glyphs && !at) return std::optional<GlyphPlacement>();
    return make_error("glyphs and at must be given together");
}

Result<std::optional<GlyphPlacement>> parse_glyph_placement(const xml::Document& doc, xml::NodeId tag) {
    const auto glyphs = doc.attribute_value(tag, "glyphs");
    const auto at = doc.attribute_value(tag, "at");
    // The fade is parsed before the pair is checked, so a faulty fade fails the tag even without
    // glyphs.
    auto fade = parse_fade(doc, tag);
    if (!fade.ok()) return std::move(fade).take_error();
    return glyph_placement_from(glyphs, at, *fade);
}

std::string tag_id_part(const xml::Document& doc, xml::NodeId tag) {
    const auto id = doc.attribute_value(tag, "id");
    // The leading space lets callers put the result right after the tag name, as in `<rotate
    // id="hand">`. An absent id adds nothing.
    return id ? fmt::format(" id=\"{}\"", *id) : std::string();
}

}  // namespace vantorell
