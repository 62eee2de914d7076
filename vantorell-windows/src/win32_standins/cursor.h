#pragma once

// A stand-in for ShowCursor: the process's cursor display counter over SDL. The cursor is
// shown while the counter is 0 or more; the counter starts at 0.

#include "win32_standins/win32_types.h"

namespace vantorell::win32 {

// Non-zero adds one to the counter, zero takes one away; gives the new counter.
int show_cursor(BOOL show);

}  // namespace vantorell::win32
