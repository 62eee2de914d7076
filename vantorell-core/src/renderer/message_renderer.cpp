/*
 * Draws the message screen on the CPU and hands it to a PixelSurface. resize lays the picture out:
 * a black pixmap, the logo from the PNG bytes, then the SVG text from message_layout, all turned
 * into 0x00RRGGBB words in pixels_. render only copies those words row by row into the surface's
 * buffer and presents it, so nothing is drawn per frame. A logo or text that fails only logs a
 * warning and is left out.
 */
#include "renderer/message_renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "assets/logo_png.h"
#include "log/log.h"
#include "renderer/message_layout.h"
#include "renderer/sdl_pixel_surface.h"
#include "svg/cairo_pixmap.h"
#include "svg/pixmap_drawing.h"
#include "svg/png.h"
#include "svg/render_tree.h"
#include "svg/tree_drawing.h"

namespace vantorell::renderer {
namespace {

constexpr const char* LOG_TARGET = "vantorell_core::renderer::message";

void draw_logo(Pixmap& image, std::span<const std::uint8_t> logo_bytes,
               const MessageLayout& layout) {
    auto logo = svg::decode_png(logo_bytes);
    if (!logo.ok()) {
        log::warn(LOG_TARGET, "Could not decode the logo: {}", logo.error());
        return;
    }
    // The scale comes from the logo's height, so the logo ends up s pixels tall; a 512-pixel logo
    // at s = 216 gets q = 0.421875. The scale is applied first, then the shift puts the top-left
    // corner at (logo_left, logo_top).
    const float q = layout.logo_side / static_cast<float>(logo->height());
    svg::draw_pixmap(image, *logo,
                     svg::Transform::translate(layout.logo_left, layout.logo_top) *
                         svg::Transform::scale(q, q));
}

void draw_text(Pixmap& image, std::uint32_t width, std::uint32_t height, std::string_view title,
               const std::vector<std::string>& lines, const MessageLayout& layout) {
    const auto tree = svg::parse_svg(message_svg(width, height, title, lines));
    if (!tree.ok()) {
        log::warn(LOG_TARGET, "Could not lay out the message: {}", tree.error());
        return;
    }
    const auto bounds = svg::drawing_bounds(*tree);
    // With no bounds, or a width of zero, k stays 1. For an 800-pixel window and text 900 wide, k
    // = 720 / 900 = 0.8.
    const float widest = bounds ? bounds->width() : 0.0f;
    // Wider than 90 % of the window: shrunk about the title's anchor, so the centre line and
    // the title's baseline stay put. Narrower text is never enlarged.
    const float k =
        widest == 0.0f ? 1.0f : std::min(static_cast<float>(width) * 0.9f / widest, 1.0f);
    const float x = layout.anchor_x;
    const float y0 = layout.title_baseline;
    // Read right to left: (x, y0) is moved to the origin, scaled, then moved back, so that point
    // is the one left fixed.
    const auto drawn = svg::draw_tree(image, *tree,
                                      svg::Transform::translate(x, y0) *
                                          svg::Transform::scale(k, k) *
                                          svg::Transform::translate(-x, -y0));
    if (!drawn.ok()) log::warn(LOG_TARGET, "Could not lay out the message: {}", drawn.error());
}

// The ground is opaque, so the premultiplied colours are the final ones.
std::vector<std::uint32_t> xrgb_pixels(const Pixmap& image) {
    const auto bytes = image.data();
    std::vector<std::uint32_t> pixels(bytes.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Each pixel's first three bytes become red, green and blue; the fourth is dropped.
        pixels[i] = std::uint32_t{bytes[i * 4]} << 16 | std::uint32_t{bytes[i * 4 + 1]} << 8 |
                    std::uint32_t{bytes[i * 4 + 2]};
    }
    return pixels;
}

}  // namespace

const std::span<const std::uint8_t>& LOGO_PNG = assets::logo_png;

CreateResult<std::unique_ptr<MessageRenderer>> MessageRenderer::create(
    std::shared_ptr<ClockWindow> window, std::string title, std::vector<std::string> lines) {
    auto surface = SdlPixelSurface::create(window);
    if (!surface.ok()) {
        return CreateError::fatal("Failed to create the drawing surface: " + surface.error());
    }
    // Uses the built-in logo; create_on lays the message out at the window's inner size as it is
    // at this moment.
    return create_on(std::move(*surface), window->inner_size(), std::move(title),
                     std::move(lines), LOGO_PNG);
}

std::unique_ptr<MessageRenderer> MessageRenderer::create_on(
    std::unique_ptr<PixelSurface> surface, WindowSize size, std::string title,
    std::vector<std::string> lines, std::span<const std::uint8_t> logo) {
    std::unique_ptr<MessageRenderer> renderer(
        new MessageRenderer(std::move(surface), std::move(title), std::move(lines), logo));
    // width_ and height_ start at 0, so any non-zero size is laid out here. A side of 0 leaves
    // pixels_ empty, and render shows nothing until a later resize.
    renderer->resize(size.width, size.height);
    return renderer;
}

MessageRenderer::MessageRenderer(std::unique_ptr<PixelSurface> surface, std::string title,
                                 std::vector<std::string> lines,
                                 std::span<const std::uint8_t> logo)
    : surface_(std::move(surface)), title_(std::move(title)), lines_(std::move(lines)),
      logo_(logo) {}

void MessageRenderer::resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || (width == width_ && height == height_)) return;
    // The surface is resized first: if it refuses, the old size and the old picture both stay.
    if (auto resized = surface_->resize(width, height); !resized.ok()) {
        log::warn(LOG_TARGET, "Could not resize the message surface: {}", resized.error());
        return;
    }
    width_ = width;
    height_ = height;
    // Cleared before drawing, so a pixmap that cannot be made leaves nothing to show rather than a
    // picture of the old size. The new size is already recorded, so the same size is not tried
    // again.
    pixels_.clear();

    auto image = svg::create_drawable_pixmap(width, height);
    if (!image) return;  // nothing to show until a size that can be drawn
    svg::fill_pixmap(*image, {0, 0, 0, 255});
    const MessageLayout layout = layout_message(width, height);
    // The logo is drawn before the text, so any text over the logo's area lies on top of it.
    draw_logo(*image, logo_, layout);
    draw_text(*image, width, height, title_, lines_, layout);
    pixels_ = xrgb_pixels(*image);
}

void MessageRenderer::render(const ClockTime&) {
    if (pixels_.empty()) return;
    auto buffer = surface_->buffer();
    if (!buffer.ok()) {
        log::warn(LOG_TARGET, "Could not show the message: {}", buffer.error());
        return;
    }
    // The window may have changed under the surface: never copy into a buffer of another
    // shape than the picture.
    const std::size_t row_bytes = std::size_t{width_} * 4;
    if (buffer->width != width_ || buffer->height != height_) {
        log::warn(LOG_TARGET, "Could not show the message: {}",
                  fmt::format("the surface's buffer is {}x{}, the message {}x{}", buffer->width,
                              buffer->height, width_, height_));
        return;
    }
    if (!buffer->xrgb || buffer->pitch < row_bytes || buffer->pixels == nullptr) {
        log::warn(LOG_TARGET, "Could not show the message: {}",
                  "the surface's buffer does not hold 32-bit 0x00RRGGBB rows");
        return;
    }
    // Copied row by row because the buffer's pitch may be wider than width_ * 4 bytes.
    for (std::uint32_t y = 0; y < height_; ++y) {
        std::memcpy(buffer->pixels + std::size_t{y} * buffer->pitch,
                    pixels_.data() + std::size_t{y} * width_, row_bytes);
    }
    // A failed present only logs; the next render copies the picture again.
    if (auto presented = surface_->present(); !presented.ok()) {
        log::warn(LOG_TARGET, "Could not show the message: {}", presented.error());
    }
}

std::optional<std::chrono::steady_clock::time_point> MessageRenderer::next_redraw() const {
    return std::nullopt;
}

}  // namespace vantorell::renderer
