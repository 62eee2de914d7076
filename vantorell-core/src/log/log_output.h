#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace vantorell::log {

// Where log lines are written: a borrowed descriptor (standard error) or an owned log file.
class LogOutput {
public:
    // Borrows fd; it is never closed here.
    static LogOutput borrow(int fd);
    // Creates the file or empties it, then appends to it; the error is the system's text.
    static Result<LogOutput> open_file(const std::string& path);

    LogOutput(LogOutput&& other) noexcept;
    LogOutput& operator=(LogOutput&& other) noexcept;
    ~LogOutput();

    // Writes all of text with as few system calls as it takes (one, unless interrupted), so
    // that a line from one record never mixes with another's.
    void write_all(std::string_view text) const;
    bool is_terminal() const;
    bool is_file() const { return owned_; }

private:
    LogOutput(int fd, bool owned) : fd_(fd), owned_(owned) {}
    int fd_;
    bool owned_;
};

}  // namespace vantorell::log
