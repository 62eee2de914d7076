// Minimal logger: errors to standard error, and every record to the live test captures.
// (Replaced by the configurable logger.)
#include "log/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "log/capture.h"

namespace vantorell::log {
namespace {

std::mutex& captures_mutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
}

}  // namespace

bool enabled(Level level, std::string_view) {
    std::lock_guard lock(captures_mutex());
    return level == Level::Error || !captures().empty();
}

void write(Level level, std::string_view target, std::string_view message) {
    {
        std::lock_guard lock(captures_mutex());
        for (LogCapture* c : captures()) c->add(level, target, message);
    }
    if (level == Level::Error) {
        std::string line = fmt::format("[ERROR {}] {}\n", target, message);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(captures_mutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(captures_mutex());
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::add(Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex_);
    records_.push_back(Record{level, std::string(target), std::string(message)});
}

std::vector<Record> LogCapture::records() const {
    std::lock_guard lock(mutex_);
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
