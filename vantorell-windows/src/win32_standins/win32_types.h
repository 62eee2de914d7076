#pragma once

// The Windows integer types the stand-ins speak in.

#include <cstdint>

namespace vantorell::win32 {

using BOOL = int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LSTATUS = std::int32_t;
// A window handle; here an X11 window id.
using HWND = std::uint64_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

}  // namespace vantorell::win32
