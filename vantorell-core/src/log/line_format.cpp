#include "log/line_format.h"

#include <ctime>

#include <fmt/format.h>

namespace vantorell::log {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";

std::string_view level_color(Level level) {
    switch (level) {
        case Level::Error: return "\x1b[1;31m";  // bold red
        case Level::Warn: return "\x1b[33m";     // yellow
        case Level::Info: return "\x1b[32m";     // green
        case Level::Debug: return "\x1b[34m";    // blue
        case Level::Trace: return "\x1b[36m";    // cyan
    }
    return "";
}

void append_dimmed(std::string& out, char c, bool color) {
    if (color) out += kDim;
    out += c;
    if (color) out += kReset;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string_view padded_level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN ";
        case Level::Info: return "INFO ";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "?????";
}

std::string format_timestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // fmt prints whole seconds only, so the milliseconds are added by hand.
    auto ms = floor<milliseconds>(time);
    auto whole = floor<seconds>(ms);
    std::time_t t = system_clock::to_time_t(whole);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                       (ms - whole).count());
}

std::string format_line(std::chrono::system_clock::time_point time, Level level,
                        std::string_view target, std::string_view message, bool color) {
    std::string out;
    out.reserve(40 + target.size() + message.size());
    append_dimmed(out, '[', color);
    out += format_timestamp(time);
    out += ' ';
    if (color) out += level_color(level);
    out += padded_level_name(level);
    if (color) out += kReset;
    if (!target.empty()) {
        out += ' ';
        out += target;
    }
    append_dimmed(out, ']', color);
    out += ' ';
    // Messages may carry bytes from outside (paths, arguments): a line stays valid UTF-8.
    while (!message.empty()) {
        const std::size_t length = utf8_sequence_length(message);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for the byte that starts no sequence
            message.remove_prefix(1);
            continue;
        }
        out.append(message.substr(0, length));
        if (message[0] == '\n') out += "    ";
        message.remove_prefix(length);
    }
    out += '\n';
    return out;
}

}  // namespace vantorell::log
