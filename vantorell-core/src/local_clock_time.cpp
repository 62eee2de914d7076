#include "local_clock_time.h"

#include <algorithm>
#include <cstdint>

namespace vantorell {

ClockTime clock_time_from_local(const std::tm& local, long nanoseconds) {
    const auto clamp_field = [](int value, int max) {
        return static_cast<std::uint32_t>(std::clamp(value, 0, max));
    };
    ClockTime time;
    time.hour = clamp_field(local.tm_hour, 23);
    time.minute = clamp_field(local.tm_min, 59);
    if (local.tm_sec >= 60) {
        time.second = 59;
        time.millisecond = 999;
    } else {
        time.second = clamp_field(local.tm_sec, 59);
        time.millisecond = static_cast<std::uint32_t>(std::clamp(nanoseconds / 1'000'000L, 0L, 999L));
    }
    return time;
}

ClockTime local_clock_time_at(const std::timespec& instant) {
    // localtime_r keeps the zone it first read; tzset looks again (TZ, or a cheap check of
    // /etc/localtime), so a clock left running follows a change of the system's zone.
    tzset();
    std::tm local{};
    const std::time_t seconds = instant.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr) return ClockTime::midnight();
    return clock_time_from_local(local, instant.tv_nsec);
}

ClockTime local_clock_time() {
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return local_clock_time_at(now);
}

}  // namespace vantorell
