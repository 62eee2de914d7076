/*
 * Places, scales and uploads the embedded badge image. prepare decodes the PNG and asks
 * place_badge for a size and position from the window and clock height. It then draws the image
 * scaled into a new pixmap and uploads it as a texture and a quad vertex buffer. render binds both
 * and issues the shared quad draw.
 */
#include "renderer/svg/element/badge_renderer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <new>

#include "assets/badge_png.h"
#include "renderer/webgpu/device_objects.h"
#include "svg/fit.h"
#include "svg/pixmap_drawing.h"
#include "svg/png.h"

namespace vantorell::renderer {

const std::span<const std::uint8_t>& BADGE_PNG = assets::badge_png;

BadgePlacement place_badge(std::uint32_t window_width, std::uint32_t window_height,
                           std::uint32_t clock_height, std::uint32_t image_width,
                           std::uint32_t image_height) {
    const float W = static_cast<float>(window_width);
    const float H = static_cast<float>(window_height);
    // Example: a 1920 x 1080 window gives round(1080 x 0.019) = round(20.52) = 21 pixels high.
    const float h = std::max(std::round(std::min(W, H) * BADGE_HEIGHT_FRACTION), 1.0f);
    BadgePlacement placement;
    placement.height = svg::saturate_to_u32(h);
    const float height = static_cast<float>(placement.height);
    // Width keeps the image's aspect ratio: 804 x 112 at height 21 gives round(150.75) = 151.
    const std::uint32_t w = svg::saturate_to_u32(
        std::round(static_cast<float>(image_width) * height / static_cast<float>(image_height)));
    placement.width = std::max<std::uint32_t>(w, 1);
    // Centred horizontally: (1920 - 151) x 0.5 = 884.5, rounded half away from zero to 885.
    placement.x = std::round((W - static_cast<float>(w)) * 0.5f);
    // The window height the clock box leaves free, 0 when the box is as tall or taller.
    const std::uint32_t margin = window_height > clock_height ? window_height - clock_height : 0;
    // y is the top edge, chosen so the badge centre sits a quarter of the margin above the bottom:
    // clock 864 gives margin 216, y = round(1080 - 54 - 10.5) = 1016.
    placement.y = std::round(H - static_cast<float>(margin) * 0.5f * 0.5f - 0.5f * height);
    return placement;
}

BadgeRenderer::BadgeRenderer() : png_(BADGE_PNG) {}

BadgeRenderer::BadgeRenderer(std::span<const std::uint8_t> png) : png_(png) {}

Result<void> BadgeRenderer::prepare(const PrepareContext& context) {
    auto image = svg::decode_png(png_);
    if (!image.ok()) return make_error(fmt::format("Badge does not load: {}", image.error()));
    const BadgePlacement place = place_badge(context.window_width, context.window_height,
                                             context.clock_height, image->width(), image->height());

    std::optional<Pixmap> scaled;
    // Running out of memory is caught and reported like a pixmap that cannot be made.
    try {
        scaled = Pixmap::create(place.width, place.height);
    } catch (const std::bad_alloc&) {
        scaled.reset();
    }
    if (!scaled) return make_error("Badge has no size");
    // The factors map the decoded image onto exactly place.width x place.height.
    const svg::Transform scale = svg::Transform::scale(
        static_cast<float>(place.width) / static_cast<float>(image->width()),
        static_cast<float>(place.height) / static_cast<float>(image->height()));
    if (!svg::draw_pixmap(*scaled, *image, scale)) return make_error("Badge has no size");

    TextureBinding texture =
        create_texture_bind_group(context.device, context.queue, *scaled, "Badge Texture");
    // The quad is given in window pixels, with the window size to convert them.
    const QuadVertices quad = pixel_rect_quad(
        place.x, place.y, place.x + static_cast<float>(place.width),
        place.y + static_cast<float>(place.height), static_cast<float>(context.window_width),
        static_cast<float>(context.window_height));
    // Members change only from here on, after every step that can fail.
    vertex_buffer_ = gpu::create_buffer_with_contents(context.device, "Badge Vertices",
                                                      WGPUBufferUsage_Vertex, gpu::bytes_of(quad));
    texture_ = std::move(texture);
    quad_ = quad;
    return {};
}

void BadgeRenderer::render(WGPURenderPassEncoder pass, const ClockTime&) const {
    // Either handle missing means no prepare has succeeded yet.
    if (!texture_ || !vertex_buffer_) return;
    // The badge binds its own vertex buffer over the shared quad at slot 0, since its quad sits at
    // the badge position.
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffer_.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetBindGroup(pass, 0, texture_->bind_group.get(), 0, nullptr);
    draw_quad_indices(pass);
}

}  // namespace vantorell::renderer
