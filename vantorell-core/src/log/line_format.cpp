#include "log/line_format.h"

#include <ctime>

#include <fmt/format.h>

#include "log/utf8.h"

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
    // Messages may carry bytes from outside (paths, arguments): a line stays valid UTF-8. A
    // line feed is never part of a longer sequence, so each line is checked on its own.
    for (std::size_t start = 0;;) {
        const std::size_t newline = message.find('\n', start);
        append_valid_utf8(out, message.substr(start, newline - start));
        if (newline == std::string_view::npos) break;
        out += "\n    ";
        start = newline + 1;
    }
    out += '\n';
    return out;
}

}  // namespace vantorell::log
