// The whole GPU clock on a real window of the test's X server: created from the face, polled
// until ready, one frame drawn, its hand read back from the server.

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "visible_window_lock.h"
#include "clock_source.h"
#include "log/capture.h"
#include "renderer/svg/pending_svg_renderer.h"
#include "renderer/svg/svg_clock_renderer.h"
#include "renderer/svg/svg_clock_state.h"
#include "renderer/webgpu/requests.h"
#include "sdl_clock_window.h"
#include "svg_clock_fixture.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantorell::renderer::testing {
namespace {

using std::chrono::milliseconds;

// Reads one pixel as the X server holds it, taking red, green and blue from bits 16–23, 8–15 and
// 0–7; nullopt when the server returns no image.
std::optional<std::array<int, 3>> server_pixel(const ClockWindow& window, int x, int y) {
    auto* display = static_cast<Display*>(window.display_handle()->x11_display);
    XImage* image =
        XGetImage(display, window.window_handle()->x11_window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return std::array<int, 3>{static_cast<int>((pixel >> 16) & 0xff),
                              static_cast<int>((pixel >> 8) & 0xff),
                              static_cast<int>(pixel & 0xff)};
}

// Each channel may differ by at most 3; an absent pixel never matches.
bool near(const std::optional<std::array<int, 3>>& pixel, std::array<int, 3> expected) {
    if (!pixel) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::abs((*pixel)[i] - expected[i]) > 3) return false;
    }
    return true;
}

TEST(SvgClockWindowTest, AFaceBecomesARunningClockOnTheWindow) {
    // Skips rather than fails where no X server is available.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "DISPLAY is not set: no X server to make windows on";
    ::vantorell::testing::VisibleWindowLock lock;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    bool video = false;
    // Up to 20 tries 50 ms apart, about a second, before the assertion reports SDL's last error.
    for (int attempt = 0; attempt < 20 && !video; ++attempt) {
        video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!video) std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_TRUE(video) << SDL_GetError();
    // Created hidden and shown only once SdlClockWindow wraps it.
    SDL_Window* sdl_window = SDL_CreateWindow("Vantorell", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_window, nullptr) << SDL_GetError();
    auto window = std::make_shared<SdlClockWindow>(sdl_window);
    SDL_ShowWindow(sdl_window);
    auto* display = static_cast<Display*>(window->display_handle()->x11_display);
    // Waits up to 100 x 20 ms = 2 s for the window to be viewable, but goes on either way, since
    // the drawing loop below retries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window->window_handle()->x11_window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            break;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }

    // Collects log messages from here on, so any error logged while creating, drawing or tearing
    // down fails the test below.
    log::LogCapture capture;
    // At 30 degrees an hour, 3:00 turns the hand to 90 degrees, pointing right: (75, 50) lies on
    // it in the 100 x 100 window, and (50, 25), above the centre, shows the background.
    const std::string face = hand_face("$hour * 30");
    {
        auto created = SvgClockRenderer::create(
            ClockSource::from_bytes(std::vector<std::uint8_t>(face.begin(), face.end())), window,
            SettingsMap{});
        ASSERT_TRUE(created.ok()) << created.error().text();
        PendingSvgRenderer pending = std::move(*created);
        std::unique_ptr<SvgClockRenderer> renderer;
        // Polls every 5 ms up to a 20 s deadline; any Error result stops the test at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!renderer && std::chrono::steady_clock::now() < deadline) {
            PollResult result = pending.poll();
            ASSERT_NE(result.kind, PollResult::Kind::Error) << result.error;
            if (result.kind == PollResult::Kind::Ready) renderer = std::move(result.renderer);
            std::this_thread::sleep_for(milliseconds(5));
        }
        ASSERT_TRUE(renderer) << "not ready within 20 s";

        std::optional<std::array<int, 3>> hand, beside;
        // Each round draws 3:00, waits for the GPU queue to drain, then reads the server. Up to 50
        // rounds 20 ms apart, stopping as soon as both pixels match.
        for (int attempt = 0; attempt < 50; ++attempt) {
            renderer->render(at(3, 0, 0));
            const auto& state = renderer->state();
            ASSERT_TRUE(gpu::wait_for_queue(state.instance, state.queue).ok());
            hand = server_pixel(*window, 75, 50);
            beside = server_pixel(*window, 50, 25);
            if (near(hand, {255, 0, 0}) && near(beside, {0x20, 0x40, 0x60})) break;
            std::this_thread::sleep_for(milliseconds(20));
        }
        ASSERT_TRUE(hand && beside);
        EXPECT_TRUE(near(hand, {255, 0, 0}))
            << (*hand)[0] << "," << (*hand)[1] << "," << (*hand)[2];
        EXPECT_TRUE(near(beside, {0x20, 0x40, 0x60}))
            << (*beside)[0] << "," << (*beside)[1] << "," << (*beside)[2];
    }
    // The block above has already destroyed the renderer, so errors logged during its teardown are
    // caught here too.
    for (const auto& message : capture.messages(log::Level::Error)) ADD_FAILURE() << message;
    // The window is released before SDL's video subsystem is shut down.
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace vantorell::renderer::testing
