/*
 * Treats attaching to the parent's console as checking that standard error is open.
 */
#include "win32_standins/console.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantorell::win32 {

BOOL attach_console(DWORD process_id) {
    if (process_id != ATTACH_PARENT_PROCESS) return 0;
    // F_GETFD gives -1 when the descriptor is closed.
    return ::fcntl(STDERR_FILENO, F_GETFD) != -1 ? 1 : 0;
}

}  // namespace vantorell::win32
