#pragma once

// The message screen: where no GPU can draw the clock, a CPU-drawn picture says so. It is laid
// out once per window size (black ground, the logo above the middle, a title and detail lines
// below it) and copied into the window on every frame.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clock_renderer.h"
#include "clock_window.h"
#include "renderer/create_error.h"
#include "renderer/pixel_surface.h"

namespace vantorell::renderer {

inline constexpr std::string_view MESSAGE_TITLE = "The screensaver cannot run on this computer";
inline constexpr std::array<std::string_view, 2> MESSAGE_LINES = {
    "No graphics card is available through Vulkan, Metal or Direct3D 12.",
    "This is usual in a virtual machine.",
};

// The built-in logo: a square PNG, 512 x 512, 8-bit RGBA.
extern const std::span<const std::uint8_t>& LOGO_PNG;

class MessageRenderer final : public ClockRenderer {
public:
    // Draws into the window through SDL's window surface, laid out at the window's size.
    // Fails (Fatal) with "Failed to create the drawing surface: {}".
    static CreateResult<std::unique_ptr<MessageRenderer>> create(
        std::shared_ptr<ClockWindow> window, std::string title, std::vector<std::string> lines);

    // Draws onto the given surface, laid out at `size`, with the given PNG as the logo.
    static std::unique_ptr<MessageRenderer> create_on(std::unique_ptr<PixelSurface> surface,
                                                      WindowSize size, std::string title,
                                                      std::vector<std::string> lines,
                                                      std::span<const std::uint8_t> logo);

    // Copies the laid-out pixels into the surface's buffer and presents it; the time is not
    // read.
    void render(const ClockTime& time) override;
    // Lays the message out again for a new size; 0 on a side, or the current size, changes
    // nothing.
    void resize(std::uint32_t width, std::uint32_t height) override;
    // Always nothing: the picture changes only with the window's size.
    std::optional<std::chrono::steady_clock::time_point> next_redraw() const override;

    // One 0x00RRGGBB value per pixel, rows from the top; width x height long, or empty when
    // no picture could be made for the size.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    MessageRenderer(std::unique_ptr<PixelSurface> surface, std::string title,
                    std::vector<std::string> lines, std::span<const std::uint8_t> logo);

    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<PixelSurface> surface_;
    std::string title_;
    std::vector<std::string> lines_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::span<const std::uint8_t> logo_;
};

}  // namespace vantorell::renderer
