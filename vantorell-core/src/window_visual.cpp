#include "window_visual.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantorell {

namespace {

bool is_byte_mask(unsigned long mask) { return mask == 0xff || mask == 0xff00 || mask == 0xff0000; }

VisualTraits traits_of(const XVisualInfo& info) {
    return VisualTraits{info.visualid,      info.c_class,    info.depth,  info.red_mask,
                        info.green_mask,    info.blue_mask, info.visual};
}

struct XFreeDeleter {
    void operator()(XVisualInfo* list) const { XFree(list); }
};

}  // namespace

bool is_rgb8_true_color(const VisualTraits& visual) {
    return visual.visual_class == TrueColor && (visual.depth == 24 || visual.depth == 32) &&
           is_byte_mask(visual.red_mask) && is_byte_mask(visual.green_mask) &&
           is_byte_mask(visual.blue_mask) && visual.red_mask != visual.green_mask &&
           visual.green_mask != visual.blue_mask && visual.red_mask != visual.blue_mask;
}

std::optional<VisualTraits> choose_window_visual(const VisualTraits& default_visual,
                                                 std::span<const VisualTraits> offered) {
    if (is_rgb8_true_color(default_visual)) return std::nullopt;
    // Depth 24 first: a 32-bit visual carries an alpha channel that a compositor may read.
    for (const int depth : {24, 32}) {
        const auto found = std::find_if(offered.begin(), offered.end(), [&](const VisualTraits& v) {
            return v.depth == depth && is_rgb8_true_color(v);
        });
        if (found != offered.end()) return *found;
    }
    return std::nullopt;
}

std::optional<VisualTraits> window_visual(Display* display) {
    const int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    wanted.screen = screen;
    int count = 0;
    const std::unique_ptr<XVisualInfo, XFreeDeleter> list(
        XGetVisualInfo(display, VisualScreenMask, &wanted, &count));
    if (!list) return std::nullopt;
    std::vector<VisualTraits> offered;
    std::optional<VisualTraits> default_visual;
    const VisualID default_id = XVisualIDFromVisual(DefaultVisual(display, screen));
    for (int i = 0; i < count; ++i) {
        offered.push_back(traits_of(list.get()[i]));
        if (offered.back().id == default_id) default_visual = offered.back();
    }
    if (!default_visual) return std::nullopt;
    return choose_window_visual(*default_visual, offered);
}

}  // namespace vantorell
