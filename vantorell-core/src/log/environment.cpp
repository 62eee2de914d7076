#include "log/environment.h"

#include <cstdlib>
#include <string_view>

namespace vantorell::log {
namespace {

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        unsigned char b = byte(i);
        std::size_t length = 0;
        if (b < 0x80) length = 1;
        else if (b >= 0xC2 && b <= 0xDF) length = 2;
        else if (b >= 0xE0 && b <= 0xEF) length = 3;
        else if (b >= 0xF0 && b <= 0xF4) length = 4;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80) return false;
        if (length > 1) {
            unsigned char second = byte(i + 1);
            // Overlong forms, surrogates and values past U+10FFFF.
            if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) ||
                (b == 0xF0 && second < 0x90) || (b == 0xF4 && second > 0x8F))
                return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> variable(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

std::optional<std::string> text_variable(const char* name) {
    std::optional<std::string> value = variable(name);
    if (value && !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

}  // namespace

Environment Environment::from_process() {
    Environment env;
    env.filter = text_variable("VANTORELL_LOG");
    env.style = text_variable("VANTORELL_LOG_STYLE");
    env.file = text_variable("VANTORELL_LOG_FILE");
    env.no_color = variable("NO_COLOR");
    env.clicolor = variable("CLICOLOR");
    env.clicolor_force = variable("CLICOLOR_FORCE");
    env.term = variable("TERM");
    return env;
}

}  // namespace vantorell::log
