/*
 * Reports success without changing anything.
 */
#include "win32_standins/dpi.h"

namespace vantorell::win32 {

BOOL set_process_dpi_aware() { return 1; }

}  // namespace vantorell::win32
