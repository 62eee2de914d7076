/*
 * Draws a part that turns. prepare rasterises the element's group at the clock size into one
 * texture and makes a transform uniform buffer and its bind group, working out the pivot and
 * aspect. update writes a rotation matrix from the angle formula into that buffer, along with the
 * pivot and aspect. render binds the texture as group 0 and the transform as group 1, then draws
 * the quad. update and render do nothing until prepare has succeeded.
 */
#include "renderer/svg/element/hand_renderer.h"

#include <fmt/format.h>

#include <cmath>

#include "renderer/svg/element/element_formula.h"
#include "renderer/svg/uniforms.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "svg/rasterize.h"

namespace vantorell::renderer {

namespace {

// pi / 180 with a minus sign, so a positive angle from the formula gives a negative theta.
constexpr float kRadiansPerDegreeClockwise = -0.017453292f;

}  // namespace

HandRenderer::HandRenderer(ClockElement element)
    : element_(std::move(element)), value_(element_formula(element_)) {
    if (const auto* rotate = element_.transform.rotate()) center_ = rotate->center;
}

Result<void> HandRenderer::prepare(const PrepareContext& context) {
    // Everything is made before anything is replaced, so a failure leaves the hand as it was.
    auto image = svg::rasterize_element(context.tree, element_.id, context.clock_width,
                                        context.clock_height);
    if (!image.ok()) return std::move(image).take_error();

    TextureBinding texture = create_texture_bind_group(context.device, context.queue, *image,
                                                       fmt::format("{} Texture", element_.id));
    gpu::Buffer buffer = gpu::create_uniform_buffer(
        context.device, fmt::format("{} Transform Buffer", element_.id), sizeof(TransformUniform));
    const std::array entries = {gpu::buffer_binding(0, buffer)};
    gpu::BindGroup bind_group =
        gpu::create_bind_group(context.device, fmt::format("{} Transform Bind Group", element_.id),
                               context.pipelines->transform_bind_group_layout, entries);

    if (center_) {
        // The rotation centre becomes a fraction of the drawing's size; centre (50, 75) in a 100 x
        // 150 drawing gives (0.5, 0.5). Without a centre, the middle is used.
        pivot_ = {center_->x / context.tree.width(), center_->y / context.tree.height()};
    } else {
        pivot_ = {0.5f, 0.5f};
    }
    // The image's width over height, sent in the pivot's third component.
    aspect_ = static_cast<float>(image->width()) / static_cast<float>(image->height());

    texture_ = std::move(texture);
    transform_buffer_ = std::move(buffer);
    transform_bind_group_ = std::move(bind_group);
    return {};
}

void HandRenderer::update(const gpu::Queue& queue, const ClockTime& time) {
    // Before a successful prepare there is no buffer to write.
    if (!transform_buffer_) return;
    const float degrees = value_.number(time);
    // Example: 90 degrees gives theta about -1.5708, so c is about 0 and s is about -1.
    const float theta = degrees * kRadiansPerDegreeClockwise;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    TransformUniform uniform;
    uniform.matrix = {c, -s, 0, 0,  //
                      s, c,  0, 0,  //
                      0, 0,  1, 0,  //
                      0, 0,  0, 1};
    uniform.pivot = {pivot_[0], pivot_[1], aspect_, 0};
    gpu::write_buffer(queue, transform_buffer_, 0, gpu::bytes_of(uniform));
}

void HandRenderer::render(WGPURenderPassEncoder pass, const ClockTime&) const {
    if (!texture_ || !transform_bind_group_) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, texture_->bind_group.get(), 0, nullptr);
    const std::uint32_t offset = 0;
    wgpuRenderPassEncoderSetBindGroup(pass, 1, transform_bind_group_.get(), 1, &offset);
    draw_quad_indices(pass);
}

bool HandRenderer::needs_continuous_redraw() const {
    // Only formulas that read "millisecond" ask for redraws on every frame.
    return value_.formula()->uses_variable("millisecond");
}

}  // namespace vantorell::renderer
