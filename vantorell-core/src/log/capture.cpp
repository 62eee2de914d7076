/*
 * Keeps, for the lifetime of each LogCapture, a copy of every record the dispatch hands to add.
 * One mutex guards the list, so readers on other threads get consistent copies while logging
 * continues.
 */
#include "log/capture.h"

#include "log/dispatch.h"

namespace vantorell::log {

LogCapture::LogCapture() { attach_capture(this); }

LogCapture::~LogCapture() { detach_capture(this); }

void LogCapture::add(Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex_);
    records_.push_back(Record{level, std::string(target), std::string(message)});
}

std::vector<Record> LogCapture::records() const {
    std::lock_guard lock(mutex_);
    // This is a copy, so callers can read it without holding the lock.
    return records_;
}

std::vector<std::string> LogCapture::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Record& r : records_) out.push_back(r.message);
    return out;
}

std::vector<std::string> LogCapture::messages(Level level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Record& r : records_)
        if (r.level == level) out.push_back(r.message);
    return out;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace vantorell::log
