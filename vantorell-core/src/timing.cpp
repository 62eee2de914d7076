/*
 * Formats durations as a decimal in the largest unit that fits and logs how long the steps of a
 * phase take. A PhaseTimer records the phase start when it is made. Each step() logs the time
 * since the previous step, or since the start for the first one, and then restarts the step clock;
 * total() measures from the phase start and changes nothing. Both read the steady clock, so
 * changes to the wall clock do not shift the figures.
 */
#include "timing.h"

#include <cstdint>

#include <fmt/format.h>

#include "log/log.h"

namespace vantorell {

namespace {

constexpr std::string_view kTarget = "vantorell_core::timing";

// `count` units of `unit_ns` nanoseconds each: the whole part, then the fraction without
// trailing zeros.
std::string decimal(std::uint64_t ns, std::uint64_t unit_ns, int fraction_digits, std::string_view unit) {
    // Example: 1'050'000 ns in ms gives whole 1 and fraction 50000. Stripping zeros leaves 5 with
    // 2 digits, and the zero-padded width prints "05", so the text is "1.05ms". The loop ends
    // because the fraction is non-zero.
    const std::uint64_t whole = ns / unit_ns;
    std::uint64_t fraction = ns % unit_ns;
    if (fraction == 0) return fmt::format("{}{}", whole, unit);
    int digits = fraction_digits;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    return fmt::format("{}.{:0{}}{}", whole, fraction, digits, unit);
}

}  // namespace

std::string duration_text(std::chrono::nanoseconds duration) {
    // A negative count is clamped to 0 before the unsigned conversion, so it prints "0ns".
    const std::uint64_t ns = duration.count() < 0 ? 0 : static_cast<std::uint64_t>(duration.count());
    // The first threshold reached picks the unit; anything below 1000 ns prints as whole
    // nanoseconds.
    if (ns >= 1'000'000'000) return decimal(ns, 1'000'000'000, 9, "s");
    if (ns >= 1'000'000) return decimal(ns, 1'000'000, 6, "ms");
    if (ns >= 1'000) return decimal(ns, 1'000, 3, "\u00b5s");
    return fmt::format("{}ns", ns);
}

PhaseTimer PhaseTimer::create(std::string_view phase) { return PhaseTimer(phase); }

PhaseTimer::PhaseTimer(std::string_view phase)
    : phase_(phase), phase_start_(std::chrono::steady_clock::now()), step_start_(phase_start_) {}

void PhaseTimer::step(std::string_view name) {
    const auto now = std::chrono::steady_clock::now();
    log::info(kTarget, "{}: {} took {}", phase_, name, duration_text(now - step_start_));
    // Reusing the `now` that was logged means no time between steps is dropped or counted twice.
    step_start_ = now;
}

void PhaseTimer::total() const {
    log::info(kTarget, "{}: total {}", phase_, duration_text(std::chrono::steady_clock::now() - phase_start_));
}

}  // namespace vantorell
