// The process-wide dispatch: the installed logger and the live test captures.
#include "log/log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "log/capture.h"
#include "log/dispatch.h"
#include "log/glib.h"
#include "log/logger.h"

namespace vantorell::log {
namespace {

struct Dispatch {
    std::mutex mutex;
    std::shared_ptr<const Logger> logger;
    std::vector<LogCapture*> captures;
    // The most verbose level anything wants, so that a disabled call costs one load.
    std::atomic<int> max_level{0};

    void update_max_level() {
        int level = captures.empty() ? static_cast<int>(logger->max_level())
                                     : static_cast<int>(LevelFilter::Trace);
        max_level.store(level, std::memory_order_relaxed);
    }
};

Dispatch& dispatch() {
    // Never destroyed: threads may still log while the process exits. Until the entry
    // installs its logger, errors go to standard error.
    static Dispatch* d = [] {
        auto* created = new Dispatch;
        created->logger = Logger::create(Environment{});
        created->update_max_level();
        return created;
    }();
    return *d;
}

}  // namespace

void install(std::unique_ptr<Logger> logger) {
    if (!logger) return;
    // From the first installation on, the libraries' messages go through the logger too.
    route_glib_messages();
    Dispatch& d = dispatch();
    std::lock_guard lock(d.mutex);
    d.logger = std::move(logger);
    d.update_max_level();
}

bool enabled(Level level, std::string_view target) {
    Dispatch& d = dispatch();
    if (static_cast<int>(level) > d.max_level.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(d.mutex);
    return !d.captures.empty() || d.logger->enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
    auto now = std::chrono::system_clock::now();
    Dispatch& d = dispatch();
    std::shared_ptr<const Logger> logger;
    {
        std::lock_guard lock(d.mutex);
        for (LogCapture* c : d.captures) c->add(level, target, message);
        logger = d.logger;
    }
    logger->write(level, target, message, now);
}

void report_lost_record() noexcept {
    static constexpr char kLine[] = "A log record was lost: it could not be written\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
}

void attach_capture(LogCapture* capture) {
    Dispatch& d = dispatch();
    std::lock_guard lock(d.mutex);
    d.captures.push_back(capture);
    d.update_max_level();
}

void detach_capture(LogCapture* capture) {
    Dispatch& d = dispatch();
    std::lock_guard lock(d.mutex);
    auto& c = d.captures;
    c.erase(std::remove(c.begin(), c.end(), capture), c.end());
    d.update_max_level();
}

}  // namespace vantorell::log
