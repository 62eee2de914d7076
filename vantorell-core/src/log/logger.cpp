/*
 * Builds a Logger from an Environment and writes records through it. create parses the filter and
 * reports each problem to the error descriptor, then opens the named log file or falls back to
 * that descriptor, then decides colour from the chosen output. write filters and formats outside
 * the lock and writes under it.
 */
#include "log/logger.h"

#include <fmt/format.h>

#include "log/color_choice.h"
#include "log/line_format.h"

namespace vantorell::log {

std::unique_ptr<Logger> Logger::create(const Environment& env, int error_fd) {
    LogOutput error_output = LogOutput::borrow(error_fd);

    Filter filter = Filter::errors_only();
    // An unset or empty VANTORELL_LOG keeps the errors-only filter.
    if (env.filter && !env.filter->empty()) {
        std::vector<std::string> problems;
        filter = Filter::parse(*env.filter, problems);
        for (const std::string& problem : problems)
            error_output.write_all(fmt::format("VANTORELL_LOG: {}\n", problem));
    }

    LogOutput output = LogOutput::borrow(error_fd);
    if (env.file) {
        Result<LogOutput> file = LogOutput::open_file(*env.file);
        if (file.ok()) {
            output = std::move(*file);
        } else {
            error_output.write_all(
                fmt::format("Cannot open log file {}: {}\n", *env.file, file.error()));
        }
    }
    // Colour is decided after the output is chosen, so when the log file fails to open, colour
    // depends on error_fd instead.
    bool color = use_color(env, OutputTraits{output.is_terminal(), output.is_file()});
    return std::unique_ptr<Logger>(new Logger(std::move(filter), color, std::move(output)));
}

void Logger::write(Level level, std::string_view target, std::string_view message,
                   std::chrono::system_clock::time_point time) const {
    if (!filter_.enabled(level, target) || !filter_.matches(message)) return;
    std::string line = format_line(time, level, target, message, color_);
    std::lock_guard lock(mutex_);
    output_.write_all(line);
}

void install_from_environment() { install(Logger::create(Environment::from_process())); }

}  // namespace vantorell::log
