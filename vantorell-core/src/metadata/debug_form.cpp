/*
 * Formats floats for debug texts. The usual range uses fixed notation with a forced ".0", outside
 * it scientific notation with a trimmed exponent, and NaN and the infinities get fixed words.
 */
#include "metadata/debug_form.h"

#include <charconv>
#include <cmath>

namespace vantorell {

std::string debug_float(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const float magnitude = std::fabs(value);
    if (magnitude == 0.0f || (magnitude >= 1e-4f && magnitude < 1e16f)) {
        // to_chars without a precision gives the shortest digits that read back as the same float,
        // so 180 gives "180" and ".0" is added below.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        std::string text(buffer, end);
        if (text.find('.') == std::string::npos) text += ".0";
        return text;
    }
    // "1.5e+20" becomes "1.5e20", "1e-05" becomes "1e-5".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string text(buffer, end);
    const auto e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    if (exponent.front() == '-' || exponent.front() == '+') exponent.erase(0, 1);
    // Strips leading zeros but keeps the last digit: "05" becomes "5" and "00" becomes "0".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

}  // namespace vantorell
