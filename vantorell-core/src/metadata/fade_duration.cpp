/*
 * Formats fade durations for debug texts: milliseconds below a second, otherwise seconds with the
 * fraction's trailing zeros cut. For example, 1500 gives "1.5s" and 1050 gives "1.05s".
 */
#include "metadata/fade_duration.h"

#include <fmt/format.h>

namespace vantorell {

std::string debug_string(FadeDuration fade) {
    const std::uint64_t ms = fade.count();
    if (ms == 0) return "0ns";
    if (ms < 1000) return fmt::format("{}ms", ms);
    std::string text = fmt::format("{}", ms / 1000);
    if (const std::uint64_t fraction = ms % 1000; fraction != 0) {
        std::string digits = fmt::format("{:03}", fraction);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text + "s";
}

}  // namespace vantorell
