#pragma once

// A sink for tests: while a LogCapture lives, every record of every level and target is
// also kept in it, whatever the filter says.

#include <mutex>
#include <string>
#include <vector>

#include "log/log.h"

namespace vantorell::log {

struct Record {
    Level level;
    std::string target;
    std::string message;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Record> records() const;
    // The messages of the records at this level, or at any level when none is given.
    std::vector<std::string> messages() const;
    std::vector<std::string> messages(Level level) const;
    void clear();

    // Called by the logger.
    void add(Level level, std::string_view target, std::string_view message);

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

}  // namespace vantorell::log
