#pragma once

// The process-wide logger. Every record has a level and a target (a module path such as
// "vantorell_core::settings"). Messages are formatted from compile-time format strings only,
// so text from a clock face can never act as a format string.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

namespace vantorell::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Whether a record of this level and target would be written anywhere.
bool enabled(Level level, std::string_view target);

// Writes one record (the message is used as it is, never as a format string).
void write(Level level, std::string_view target, std::string_view message);

// Says on standard error, without allocating, that a record was lost to an exception.
void report_lost_record() noexcept;

// Never throws: records are written from workers' last catch blocks and from callbacks of C
// libraries, which no exception may leave.
template <class... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> format,
         Args&&... args) noexcept {
    try {
        if (enabled(level, target)) {
            write(level, target, fmt::format(format, std::forward<Args>(args)...));
        }
    } catch (...) {
        report_lost_record();
    }
}

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format,
           Args&&... args) noexcept {
    log(Level::Error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format,
          Args&&... args) noexcept {
    log(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format,
          Args&&... args) noexcept {
    log(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format,
           Args&&... args) noexcept {
    log(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format,
           Args&&... args) noexcept {
    log(Level::Trace, target, format, std::forward<Args>(args)...);
}

}  // namespace vantorell::log
