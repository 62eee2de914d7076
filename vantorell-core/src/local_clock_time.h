#pragma once

// The ClockTime of a frame, read from the local wall clock (the system's time zone).

#include <ctime>

#include "clock_time.h"

namespace vantorell {

// Now.
ClockTime local_clock_time();

// At an instant of the system's real-time clock.
ClockTime local_clock_time_at(const std::timespec& instant);

// From a broken-down local time and the nanoseconds within its second. A leap second
// (tm_sec 60) shows as 59 with millisecond 999, so every field stays in range; the hour is
// the wall clock's, also on the days the clock is put forward or back.
ClockTime clock_time_from_local(const std::tm& local, long nanoseconds);

}  // namespace vantorell
