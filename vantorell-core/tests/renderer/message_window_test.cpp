// The message screen in a real SDL window on the test's X server: what the server shows is
// exactly the picture, and a window whose size changed under the picture is left alone.

#include <optional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "visible_window_lock.h"
#include "log/capture.h"
#include "message_test_support.h"
#include "renderer/message_renderer.h"
#include "sdl_clock_window.h"

namespace vantorell::renderer {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;

// Connecting to a busy test server now and then fails at once; a few tries tell a slow
// server from a missing one.
template <class Try>
bool with_retries(Try attempt) {
    for (int i = 0; i < 20; ++i) {
        if (attempt()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server";
        lock_.emplace();
        testing::pin_fonts();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_TRUE(with_retries([] { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }))
            << SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("Vantorell", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        window_ = std::make_shared<SdlClockWindow>(window);
        // What is drawn before the server maps the window is lost.
        SDL_ShowWindow(window);
        XWindowAttributes attributes{};
        ASSERT_TRUE(with_retries([&] {
            return XGetWindowAttributes(display(), x_window(), &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        }));
    }
    void TearDown() override {
        if (!window_) return;
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Display* display() const {
        return static_cast<Display*>(window_->display_handle()->x11_display);
    }
    Window x_window() const { return window_->window_handle()->x11_window; }

    // How many pixels of the window differ from the picture, as the X server has them.
    long differing_pixels(const MessageRenderer& message) const {
        XSync(display(), False);
        XImage* image = XGetImage(display(), x_window(), 0, 0, message.width(), message.height(),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return -1;
        long differing = 0;
        for (std::uint32_t y = 0; y < message.height(); ++y) {
            for (std::uint32_t x = 0; x < message.width(); ++x) {
                const unsigned long shown =
                    XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                if ((shown & 0xffffff) != message.pixels()[std::size_t{y} * message.width() + x]) {
                    ++differing;
                }
            }
        }
        XDestroyImage(image);
        return differing;
    }

    log::LogCapture capture_;
    std::optional<::vantorell::testing::VisibleWindowLock> lock_;
    std::shared_ptr<SdlClockWindow> window_;
};

TEST_F(MessageWindowTest, TheServerShowsThePictureAndAResizedWindowWaitsForItsLayout) {
    auto created = MessageRenderer::create(
        window_, std::string(MESSAGE_TITLE),
        {std::string(MESSAGE_LINES[0]), std::string(MESSAGE_LINES[1])});
    ASSERT_TRUE(created.ok()) << created.error().text();
    MessageRenderer& message = **created;
    ASSERT_EQ(message.width(), 320u);
    ASSERT_EQ(message.height(), 240u);

    message.render({});
    EXPECT_THAT(capture_.messages(log::Level::Warn), IsEmpty());
    EXPECT_EQ(differing_pixels(message), 0);

    // The window changes size before the view hears of it: that frame is skipped, not copied
    // into a buffer of another size.
    SDL_SetWindowSize(window_->sdl_window(), 200, 150);
    ASSERT_TRUE(with_retries([&] { return window_->inner_size() == WindowSize{200, 150}; }));
    message.render({});
    const auto warnings = capture_.messages(log::Level::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], StartsWith("Could not show the message: "));

    message.resize(200, 150);
    message.render({});
    EXPECT_EQ(capture_.messages(log::Level::Warn).size(), 1u);
    EXPECT_EQ(differing_pixels(message), 0);

    // A side the surface cannot have keeps the picture as it was.
    message.resize(2147483648u, 150);
    EXPECT_EQ(capture_.messages(log::Level::Warn).back(),
              "Could not resize the message surface: a surface of 2147483648x150 is too large");
    EXPECT_EQ(message.width(), 200u);
}

}  // namespace
}  // namespace vantorell::renderer
