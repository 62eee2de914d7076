/*
 * Helpers for element renderer readback tests. FacePass holds a face's text and parsed tree, with
 * the sizes clock_sizes gives for one window. SetUp builds one set of RGBA8Unorm pipelines per
 * test, after the GPU base set-up; context and draw_frame both use these pipelines, so neither
 * works before SetUp. A test calls face, then context for each renderer's prepare, then
 * draw_frame, which updates every renderer, draws them in list order over a transparent target and
 * reads the pixels back.
 */
#pragma once

// A pass context over a small face and the frame draw of the clock, for the element
// renderers' readback tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu_harness.h"
#include "metadata/clock_element.h"
#include "renderer/svg/clock_box.h"
#include "renderer/svg/element/element_renderer.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/quad.h"
#include "renderer/webgpu/buffers.h"
#include "renderer/webgpu/device_objects.h"
#include "svg/render_tree.h"

namespace vantorell::renderer::testing {

// A face and its parsed tree, with the sizes of one window.
struct FacePass {
    std::string svg;
    svg::RenderTree tree;
    std::uint32_t window_width;
    std::uint32_t window_height;
    // The clock box and content rectangle clock_sizes computes from the window, the size factor
    // and the tree's width and height.
    ClockSizes sizes;
};

class ElementTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // If the base set-up failed fatally, this stops before gpu().device is used.
        if (HasFatalFailure()) return;
        // The pipelines are shared as const by every context, and draw_frame picks one per
        // renderer through pipeline_index.
        pipelines_ = std::make_shared<const ClockPipelines>(
            create_pipelines(gpu().device, WGPUTextureFormat_RGBA8Unorm));
    }

    static FacePass face(std::string svg, std::uint32_t window_width, std::uint32_t window_height,
                         float size = 1.0f) {
        // The text is parsed before it is moved into the FacePass below, so the order of these
        // steps matters. A parse failure is recorded without stopping the test.
        auto tree = svg::parse_svg(svg);
        EXPECT_TRUE(tree.ok()) << tree.error();
        const ClockSizes sizes =
            clock_sizes(window_width, window_height, size, tree->width(), tree->height());
        return FacePass{std::move(svg), std::move(tree).value(), window_width, window_height,
                        sizes};
    }

    // A fresh pass context (new, empty glyph cache) over the face.
    std::unique_ptr<PrepareContext> context(const FacePass& pass,
                                            std::vector<std::string> hidden_ids = {}) const {
        // A unique_ptr lets a test change fields such as svg before calling prepare. hidden_ids is
        // moved in, and it is empty unless the test names parts.
        return std::unique_ptr<PrepareContext>(new PrepareContext{
            .device = gpu().device,
            .queue = gpu().queue,
            .pipelines = pipelines_,
            .svg = pass.svg,
            .tree = pass.tree,
            .window_width = pass.window_width,
            .window_height = pass.window_height,
            .clock_width = pass.sizes.clock.width,
            .clock_height = pass.sizes.clock.height,
            .content_width = pass.sizes.content.width,
            .content_height = pass.sizes.content.height,
            .hidden_ids = std::move(hidden_ids),
        });
    }

    static ValueExpression formula(const std::string& text) {
        // A formula that fails to build is recorded as a failure, without stopping the test.
        auto value = ValueExpression::create(text, {});
        EXPECT_TRUE(value.ok()) << value.error();
        return std::move(value).value();
    }

    // Updates every renderer, then draws them as the clock's frame does: the shared quad
    // over the content rectangle, and per renderer vertex buffer 0 and its pipeline again.
    Pixels draw_frame(const FacePass& pass, const std::vector<ElementRenderer*>& renderers,
                      const ClockTime& time = {}) const {
        // Every renderer is updated with the same time before any drawing starts.
        for (ElementRenderer* renderer : renderers) renderer->update(gpu().queue, time);
        // The quad covers the content rectangle inside the window and goes to offset 0 of the
        // shared vertex buffer.
        const QuadVertices quad = quad_vertices(pass.sizes.content.width, pass.sizes.content.height,
                                                pass.window_width, pass.window_height);
        gpu::write_buffer(gpu().queue, pipelines_->vertex_buffer, 0, gpu::bytes_of(quad));
        const Target target = make_target(pass.window_width, pass.window_height);
        // The clear is transparent black, so any pixel no renderer touched reads back with alpha
        // 0.
        draw_pass(target, WGPUColor{0, 0, 0, 0}, [&](WGPURenderPassEncoder encoder) {
            wgpuRenderPassEncoderSetIndexBuffer(encoder, pipelines_->index_buffer.get(),
                                                WGPUIndexFormat_Uint16, 0, WGPU_WHOLE_SIZE);
            // The vertex buffer and pipeline are set again for each renderer, so one renderer's
            // bindings do not carry into the next. Later renderers draw on top.
            for (const ElementRenderer* renderer : renderers) {
                wgpuRenderPassEncoderSetVertexBuffer(encoder, 0, pipelines_->vertex_buffer.get(), 0,
                                                     WGPU_WHOLE_SIZE);
                wgpuRenderPassEncoderSetPipeline(
                    encoder, pipelines_->pipeline(renderer->pipeline_index()).get());
                renderer->render(encoder, time);
            }
        });
        return read_back(target);
    }

    std::shared_ptr<const ClockPipelines> pipelines_;
};

// Without a center the rotation uses whatever default the renderer applies; the third Rotate field
// is left empty.
inline ClockElement rotate_element(std::string id, ValueExpression angle,
                                   std::optional<DrawingPoint> center = std::nullopt) {
    return ClockElement{std::move(id),
                        ElementTransform{ElementTransform::Rotate{std::move(angle), center, {}}}};
}

inline ClockElement text_element(std::string id, ValueExpression value) {
    return ClockElement{std::move(id), ElementTransform{ElementTransform::Text{std::move(value)}}};
}

// glyphs is optional and is left unset by every test in this document.
inline ClockElement sprite_element(std::string id, ValueExpression value,
                                   std::optional<GlyphPlacement> glyphs = std::nullopt) {
    return ClockElement{std::move(id), ElementTransform{ElementTransform::Sprite{
                                           std::move(value), std::move(glyphs)}}};
}

// The opening of a face of width x height drawing units (close it with "</svg>").
inline std::string svg_open(int width, int height) {
    // The tag carries no viewBox, so width and height are the face's drawing units, and attributes
    // use single quotes to match the tests' inline markup.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
           "' height='" + std::to_string(height) + "'>";
}

}  // namespace vantorell::renderer::testing
