#pragma once

// A stand-in for AttachConsole. A process here inherits its parent's standard error
// already, so attaching the parent's console only checks that there is one to write to.

#include "win32_standins/win32_types.h"

namespace vantorell::win32 {

inline constexpr DWORD ATTACH_PARENT_PROCESS = 0xFFFFFFFFu;

// Non-zero when standard error is open; other process ids than the parent's fail.
BOOL attach_console(DWORD process_id);

}  // namespace vantorell::win32
