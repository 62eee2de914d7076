// Which visual the clock's windows are made with, for the visuals that X servers of each
// depth offer, and what the test's own display gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "window_visual.h"

namespace vantorell {
namespace {

VisualTraits visual(unsigned long id, int visual_class, int depth, unsigned long red,
                    unsigned long green, unsigned long blue) {
    return VisualTraits{id, visual_class, depth, red, green, blue, nullptr};
}

const VisualTraits kRgb24 = visual(0x21, TrueColor, 24, 0xff0000, 0xff00, 0xff);
const VisualTraits kBgr24 = visual(0x22, TrueColor, 24, 0xff, 0xff00, 0xff0000);
const VisualTraits kDirect24 = visual(0x23, DirectColor, 24, 0xff0000, 0xff00, 0xff);
const VisualTraits kDirect16 = visual(0x2b, DirectColor, 16, 0xf800, 0x7e0, 0x1f);
const VisualTraits kArgb32 = visual(0x24, TrueColor, 32, 0xff0000, 0xff00, 0xff);
const VisualTraits kArgb32b = visual(0x25, TrueColor, 32, 0xff0000, 0xff00, 0xff);
const VisualTraits kRgb16 = visual(0x26, TrueColor, 16, 0xf800, 0x7e0, 0x1f);
const VisualTraits kRgb30 = visual(0x27, TrueColor, 30, 0x3ff00000, 0xffc00, 0x3ff);
const VisualTraits kPseudo8 = visual(0x28, PseudoColor, 8, 0, 0, 0);
const VisualTraits kTrue8 = visual(0x29, TrueColor, 8, 0xe0, 0x1c, 0x3);
// 8 bits each, but two channels share a byte: no such picture exists.
const VisualTraits kSameByte = visual(0x2a, TrueColor, 24, 0xff0000, 0xff0000, 0xff);

// What a window would get (a child its parent's visual, an SDL window one of the default
// depth), against what the display offers.
TEST(WindowVisualTest, AVisualOfWholeBytesForRedGreenAndBlueIsKeptOrChosen) {
    struct Case {
        const char* label;
        VisualTraits inherited;
        std::vector<VisualTraits> offered;
        std::optional<unsigned long> chosen;  // nothing: the inherited visual is kept
    };
    const std::vector<Case> cases = {
        {"depth 24", kRgb24, {kRgb24, kDirect24, kArgb32}, std::nullopt},
        {"depth 24, blue high", kBgr24, {kBgr24, kArgb32}, std::nullopt},
        {"depth 24, DirectColor", kDirect24, {kRgb24, kDirect24}, std::nullopt},
        {"depth 32", kArgb32, {kArgb32, kRgb24}, std::nullopt},
        {"depth 16 with 32-bit visuals", kRgb16, {kRgb16, kDirect24, kArgb32, kArgb32b}, 0x24},
        {"depth 16, DirectColor", kDirect16, {kDirect16, kRgb16, kArgb32}, 0x24},
        {"depth 30 with 32-bit visuals", kRgb30, {kRgb30, kArgb32}, 0x24},
        {"depth 24 before 32", kRgb30, {kArgb32, kDirect24, kRgb24}, 0x21},
        {"shared bytes are no channels", kRgb16, {kSameByte, kArgb32b}, 0x25},
        {"depth 8 offers none", kPseudo8, {kPseudo8, kTrue8}, std::nullopt},
        {"nothing offered", kRgb16, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto chosen = choose_window_visual(c.inherited, c.offered);
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->id, *c.chosen);
        }
    }
}

// The tests' server has depth 24: its default visual is kept, as it always was.
TEST(WindowVisualTest, TheDefaultVisualOfADepth24DisplayIsKept) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) GTEST_SKIP() << "the X server takes no connection";
    const int depth = DefaultDepth(display, DefaultScreen(display));
    const VisualID default_visual =
        XVisualIDFromVisual(DefaultVisual(display, DefaultScreen(display)));
    const bool chosen = window_visual(display, default_visual).has_value();
    XCloseDisplay(display);
    if (depth != 24) GTEST_SKIP() << "the display has depth " << depth;
    EXPECT_FALSE(chosen);
}

}  // namespace
}  // namespace vantorell
