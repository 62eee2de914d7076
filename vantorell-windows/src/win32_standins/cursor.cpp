#include "win32_standins/cursor.h"

#include <SDL.h>

#include <atomic>

namespace vantorell::win32 {

int show_cursor(BOOL show) {
    static std::atomic<int> counter{0};
    int now = show ? counter.fetch_add(1) + 1 : counter.fetch_sub(1) - 1;
    // SDL keeps the choice for windows made later too.
    SDL_ShowCursor(now >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return now;
}

}  // namespace vantorell::win32
