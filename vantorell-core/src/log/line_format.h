#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "log/log.h"

namespace vantorell::log {

// "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE".
std::string_view padded_level_name(Level level);

// UTC in RFC 3339 form with milliseconds: "2026-01-31T12:34:56.789Z".
std::string format_timestamp(std::chrono::system_clock::time_point time);

// One log line: "[<time> <LEVEL> <target>] <message>\n", without " <target>" when the target
// is empty, every further line of the message indented by four spaces. With colour the level
// name is coloured by level and the brackets are dimmed.
std::string format_line(std::chrono::system_clock::time_point time, Level level,
                        std::string_view target, std::string_view message, bool color);

}  // namespace vantorell::log
