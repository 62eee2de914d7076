#pragma once

// The Windows integer types the stand-ins speak in.

#include <cstdint>

namespace vantorell::win32 {

// Zero is false; the calls here answer 1 for true.
using BOOL = int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LSTATUS = std::int32_t;
// A window handle; here an X11 window id.
using HWND = std::uint64_t;

}  // namespace vantorell::win32
