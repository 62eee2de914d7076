#pragma once

// The configurable logger behind log::error/warn/info/debug/trace, and its installation as
// the process's logger.

#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>

#include "log/environment.h"
#include "log/filter.h"
#include "log/log.h"
#include "log/log_output.h"

namespace vantorell::log {

class Logger {
public:
    // Builds a logger from the variables: the filter (VANTORELL_LOG), the colour choice
    // (VANTORELL_LOG_STYLE and the usual colour variables) and the log file
    // (VANTORELL_LOG_FILE). Lines go to the log file when one is named and opens, else to
    // error_fd. Problems with the variables are written once to error_fd: each malformed
    // filter directive, and "Cannot open log file {}: {}".
    static std::unique_ptr<Logger> create(const Environment& env, int error_fd = STDERR_FILENO);

    bool enabled(Level level, std::string_view target) const {
        return filter_.enabled(level, target);
    }
    LevelFilter max_level() const { return filter_.max_level(); }
    bool colored() const { return color_; }

    // Writes the record's line if the filter lets it through (its message regex included).
    void write(Level level, std::string_view target, std::string_view message,
               std::chrono::system_clock::time_point time) const;

private:
    Logger(Filter filter, bool color, LogOutput output)
        : filter_(std::move(filter)), color_(color), output_(std::move(output)) {}

    Filter filter_;
    bool color_;
    LogOutput output_;
    mutable std::mutex mutex_;  // one line at a time
};

// Makes logger the process's logger; records go through it from then on, and so do the
// messages of GLib and the libraries on it (log/glib.h). A null logger changes nothing.
void install(std::unique_ptr<Logger> logger);

// The program entry's set-up: the logger built from the process's environment, installed.
void install_from_environment();

}  // namespace vantorell::log
