#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vantorell {

// A fade time in whole milliseconds; unsigned 64-bit so that every fade a face can write fits.
using FadeDuration = std::chrono::duration<std::uint64_t, std::milli>;

// "250ms" below one second, "1s" or "1.5s" from one second on, "0ns" for zero.
std::string debug_string(FadeDuration fade);

}  // namespace vantorell
