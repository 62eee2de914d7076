/*
 * Picks the visual for the clock's windows from the visuals of the display's default screen.
 * window_visual copies each XVisualInfo into a plain VisualTraits and finds the one whose id the
 * window would inherit. It hands both to choose_window_visual, which decides from the traits
 * alone, so that decision can run without a display.
 */
#include "window_visual.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantorell {

namespace {

// The mask must be exactly one whole byte in one of the low three byte positions, so a 10-bit mask
// such as 0x3ff fails.
bool is_byte_mask(unsigned long mask) { return mask == 0xff || mask == 0xff00 || mask == 0xff0000; }

VisualTraits traits_of(const XVisualInfo& info) {
    return VisualTraits{info.visualid,   info.c_class,   info.depth, info.red_mask,
                        info.green_mask, info.blue_mask, info.visual};
}

struct XFreeDeleter {
    void operator()(XVisualInfo* list) const { XFree(list); }
};

}  // namespace

bool has_rgb8_channels(const VisualTraits& visual) {
    // The three inequalities reject visuals where two channels claim the same byte.
    return (visual.visual_class == TrueColor || visual.visual_class == DirectColor) &&
           (visual.depth == 24 || visual.depth == 32) && is_byte_mask(visual.red_mask) &&
           is_byte_mask(visual.green_mask) && is_byte_mask(visual.blue_mask) &&
           visual.red_mask != visual.green_mask && visual.green_mask != visual.blue_mask &&
           visual.red_mask != visual.blue_mask;
}

std::optional<VisualTraits> choose_window_visual(const VisualTraits& inherited,
                                                 std::span<const VisualTraits> offered) {
    if (has_rgb8_channels(inherited)) return std::nullopt;
    // Depth 24 first: a 32-bit visual carries an alpha channel that a compositor may read.
    for (const int depth : {24, 32}) {
        const auto found = std::find_if(offered.begin(), offered.end(), [&](const VisualTraits& v) {
            return v.visual_class == TrueColor && v.depth == depth && has_rgb8_channels(v);
        });
        if (found != offered.end()) return *found;
    }
    return std::nullopt;
}

std::optional<VisualTraits> window_visual(Display* display, unsigned long inherited) {
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    int count = 0;
    // The deleter frees the Xlib list on every return below, and a null list gives nothing.
    const std::unique_ptr<XVisualInfo, XFreeDeleter> list(
        XGetVisualInfo(display, VisualScreenMask, &wanted, &count));
    if (!list) return std::nullopt;
    std::vector<VisualTraits> offered;
    std::optional<VisualTraits> inherited_traits;
    for (int i = 0; i < count; ++i) {
        offered.push_back(traits_of(list.get()[i]));
        if (offered.back().id == inherited) inherited_traits = offered.back();
    }
    // An inherited id that is absent from the screen gives nothing, even when qualifying visuals
    // exist.
    if (!inherited_traits) return std::nullopt;
    return choose_window_visual(*inherited_traits, offered);
}

}  // namespace vantorell
