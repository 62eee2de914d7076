// What the four shaders draw, checked pixel by pixel on the software driver.

#include <cmath>
#include <numbers>
#include <thread>

#include "gpu_harness.h"
#include "renderer/svg/crossfade_pipeline.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/svg/uniforms.h"
#include "renderer/webgpu/device_objects.h"

namespace vantorell::renderer {
namespace {

using testing::near_colour;
using testing::Pixels;
using testing::Rgba;
using testing::Target;

// Tests the renderer's shaders on RGBA8 targets. Each case uploads a Pixmap through
// create_texture_bind_group, draws the shared quad into a Target in a draw_pass and reads the
// pixels back for near_colour comparison. Static draws use only the texture group. Dynamic draws
// add a TransformUniform group holding a rotation matrix, a pivot and an aspect. Fade draws bind
// two glyph textures with the fade sampler, plus a FadeUniform that gives each glyph's pixel
// rectangle and the progress between them. The crossfade pipeline blends a whole earlier frame
// over a new one and is built separately.
constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr WGPUColor kClearTransparent{0, 0, 0, 0};

class ShaderTest : public testing::GpuTest {
protected:
    // If the base setup failed fatally there is no device to build pipelines on. Because pipelines
    // are rebuilt for every test, a test that rewrites the shared vertex buffer affects only
    // itself.
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        pipelines_ = std::make_unique<ClockPipelines>(create_pipelines(gpu().device, WGPUTextureFormat_RGBA8Unorm));
    }

    // A w x h pixmap whose pixel (x, y) is colour(x, y).
    template <class Colour>
    static Pixmap pattern(std::uint32_t width, std::uint32_t height, Colour colour) {
        // The pixmap's rows are tightly packed: width * 4 bytes each, RGBA.
        Pixmap pixmap = *Pixmap::create(width, height);
        auto data = pixmap.data();
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const Rgba c = colour(x, y);
                std::copy(c.begin(), c.end(), data.begin() + (std::size_t{y} * width + x) * 4);
            }
        }
        return pixmap;
    }

    // Reads a texel using the same packed layout that pattern writes.
    static Rgba texel(const Pixmap& pixmap, std::uint32_t x, std::uint32_t y) {
        const auto data = pixmap.data();
        const std::size_t offset = (std::size_t{y} * pixmap.width() + x) * 4;
        return Rgba{data[offset], data[offset + 1], data[offset + 2], data[offset + 3]};
    }

    gpu::Buffer uniform_buffer(std::span<const std::uint8_t> contents) const {
        return gpu::create_buffer_with_contents(gpu().device, "Test Uniform", WGPUBufferUsage_Uniform, contents);
    }

    gpu::BindGroup uniform_bind_group(const gpu::BindGroupLayout& layout, const gpu::Buffer& buffer) const {
        WGPUBindGroupEntry entry{};
        entry.binding = 0;
        entry.buffer = buffer.get();
        WGPUBindGroupDescriptor descriptor{};
        descriptor.layout = layout.get();
        descriptor.entryCount = 1;
        descriptor.entries = &entry;
        return gpu::BindGroup::adopt(wgpuDeviceCreateBindGroup(gpu().device.get(), &descriptor));
    }

    // The draw contract: index buffer, vertex buffer slot 0, pipeline, group 0 and, for the
    // Dynamic and Fade pipelines, group 1 with one dynamic offset of 0; six indices.
    void draw_quad(WGPURenderPassEncoder pass, const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group0,
                   const gpu::BindGroup* group1 = nullptr, const gpu::Buffer* vertices = nullptr) const {
        // Without an explicit buffer, the pipelines' shared quad is used, covering whatever the
        // vertex buffer currently holds.
        const gpu::Buffer& vertex_buffer = vertices != nullptr ? *vertices : pipelines_->vertex_buffer;
        wgpuRenderPassEncoderSetIndexBuffer(pass, pipelines_->index_buffer.get(), WGPUIndexFormat_Uint16, 0,
                                            WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
        wgpuRenderPassEncoderSetBindGroup(pass, 0, group0.get(), 0, nullptr);
        if (group1 != nullptr) {
            // Each test's uniform buffer holds a single uniform, so the dynamic offset is always
            // 0.
            const std::uint32_t offset = 0;
            wgpuRenderPassEncoderSetBindGroup(pass, 1, group1->get(), 1, &offset);
        }
        // Six indices make the quad's two triangles.
        wgpuRenderPassEncoderDrawIndexed(pass, 6, 1, 0, 0, 0);
    }

    // The clear colour fills the target first; the quad is then blended over it before the
    // read-back.
    Pixels draw_static(const Target& target, const TextureBinding& binding, WGPUColor clear) const {
        draw_pass(target, clear, [&](WGPURenderPassEncoder pass) {
            draw_quad(pass, pipelines_->pipeline(PipelineKind::Static), binding.bind_group);
        });
        return read_back(target);
    }

    Pixels draw_dynamic(const Target& target, const TextureBinding& binding, const TransformUniform& transform) const {
        // A fresh buffer and bind group are made on each call; they stay alive until after the
        // read-back.
        const gpu::Buffer buffer = uniform_buffer(gpu::bytes_of(transform));
        const gpu::BindGroup group1 = uniform_bind_group(pipelines_->transform_bind_group_layout, buffer);
        draw_pass(target, kClearTransparent, [&](WGPURenderPassEncoder pass) {
            draw_quad(pass, pipelines_->pipeline(PipelineKind::Dynamic), binding.bind_group, &group1);
        });
        return read_back(target);
    }

    std::unique_ptr<ClockPipelines> pipelines_;
};

// Texture (x, y) -> a colour that differs per texel.
Rgba distinct(std::uint32_t x, std::uint32_t y) {
    // Channels stay within a byte for a 4 x 4 texture (red up to 190, green up to 210), and no two
    // texels match.
    return Rgba{static_cast<std::uint8_t>(40 + 50 * x), static_cast<std::uint8_t>(30 + 60 * y), 200, 255};
}

// Builds a rotation about the pivot, which is given in texture coordinates, with 0.5, 0.5 the
// centre. The third pivot component carries the texture's width-to-height aspect. For 90 degrees
// the upper block is {0, -1, 1, 0}.
TransformUniform turn(float degrees, float pivot_x = 0.5f, float pivot_y = 0.5f, float aspect = 1.0f) {
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    TransformUniform transform;
    transform.matrix = {std::cos(radians), -std::sin(radians), 0, 0,  //
                        std::sin(radians), std::cos(radians),  0, 0,  //
                        0, 0, 1, 0,                                   //
                        0, 0, 0, 1};
    transform.pivot = {pivot_x, pivot_y, aspect, 0};
    return transform;
}

TEST_F(ShaderTest, StaticShaderShowsTheTextureTexelForTexelWithItsFirstRowAtTheTop) {
    const Pixmap pixmap = pattern(4, 4, distinct);
    // The binding's own layout is a separate object equal to the pipeline's: it must be accepted.
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "Background");
    // The target has the texture's size, so each pixel maps to exactly one texel; row 0 must
    // appear at the top.
    const Pixels pixels = draw_static(make_target(4, 4), binding, kClearTransparent);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_TRUE(near_colour(pixels.at(x, y), distinct(x, y))) << "at " << x << ", " << y;
        }
    }
}

// A single texel must fill every pixel of an 8 x 8 target.
TEST_F(ShaderTest, OneByOnePixmapUploadsAndCoversTheWindow) {
    const Pixmap pixmap = filled_pixmap(1, 1, {10, 20, 30, 255});
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "Badge Texture");
    EXPECT_EQ(wgpuTextureGetWidth(binding.texture.get()), 1u);
    EXPECT_EQ(wgpuTextureGetHeight(binding.texture.get()), 1u);
    const Pixels pixels = draw_static(make_target(8, 8), binding, kClearTransparent);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) EXPECT_TRUE(near_colour(pixels.at(x, y), {10, 20, 30, 255}));
    }
}

TEST_F(ShaderTest, BlendingTakesPremultipliedColours) {
    // Half-covering red, premultiplied, over opaque blue: red + blue * (1 - alpha).
    const Pixmap pixmap = filled_pixmap(1, 1, {128, 0, 0, 128});
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "Blend");
    const Pixels pixels = draw_static(make_target(2, 2), binding, WGPUColor{0, 0, 1, 1});
    // 128 red plus 255 blue * (1 - 128 / 255) gives about 127 blue, with a tolerance of 1 for
    // rounding.
    EXPECT_TRUE(near_colour(pixels.at(1, 1), {128, 0, 127, 255}, 1));

    // Transparent texels leave the background as it is.
    const TextureBinding clear = create_texture_bind_group(gpu().device, gpu().queue, filled_pixmap(1, 1, kTransparent),
                                                           "Transparent");
    // A fully transparent texel adds nothing, so the green clear colour stays.
    EXPECT_TRUE(near_colour(draw_static(make_target(2, 2), clear, WGPUColor{0, 1, 0, 1}).at(0, 0), {0, 255, 0, 255}));
}

TEST_F(ShaderTest, SharedQuadRewrittenForTheContentSizeDrawsOnlyTheContentRectangle) {
    // Content of 8 x 4 centred in a 16 x 8 target covers pixels x 4..11 and y 2..5; the checks
    // below sit just inside and just outside those edges.
    const QuadVertices half = quad_vertices(8, 4, 16, 8);
    // This overwrites the shared vertex buffer itself, so every later draw in this test uses the
    // smaller quad.
    wgpuQueueWriteBuffer(gpu().queue.get(), pipelines_->vertex_buffer.get(), 0, half.data(), sizeof half);
    const Pixmap pixmap = pattern(1, 2, [](std::uint32_t, std::uint32_t y) {
        return y == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "Half");
    const Pixels pixels = draw_static(make_target(16, 8), binding, kClearTransparent);
    EXPECT_TRUE(near_colour(pixels.at(4, 2), {255, 0, 0, 255}));    // top half of the content: first row
    EXPECT_TRUE(near_colour(pixels.at(11, 5), {0, 0, 255, 255}));   // bottom half: second row
    EXPECT_TRUE(near_colour(pixels.at(3, 2), kTransparent));        // left of the content
    EXPECT_TRUE(near_colour(pixels.at(12, 5), kTransparent));       // right of it
    EXPECT_TRUE(near_colour(pixels.at(8, 1), kTransparent));        // above it
    EXPECT_TRUE(near_colour(pixels.at(8, 6), kTransparent));        // below it
}

TEST_F(ShaderTest, DynamicShaderWithoutATurnShowsTheTexture) {
    const Pixmap pixmap = pattern(4, 4, distinct);
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "hand Texture");
    // A turn of 0 is the identity matrix, so the texture appears exactly as the static shader
    // shows it.
    const Pixels pixels = draw_dynamic(make_target(4, 4), binding, turn(0));
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_TRUE(near_colour(pixels.at(x, y), distinct(x, y)));
    }
}

// A zero matrix sends every fragment to the pivot: the pivot decides inside or outside.
TEST_F(ShaderTest, DynamicShaderCountsTextureCoordinatesZeroAndOneAsInside) {
    const Pixmap pixmap = pattern(2, 2, distinct);
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "hand Texture");
    struct Case {
        float u;
        float v;
        Rgba expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, distinct(0, 0)},  {1.0f, 1.0f, distinct(1, 1)}, {0.0f, 1.0f, distinct(0, 1)},
        {1.0f, 0.0f, distinct(1, 0)},  {1.01f, 0.5f, kTransparent},  {0.5f, -0.01f, kTransparent},
    };
    for (const Case& c : cases) {
        // The default uniform's matrix is left zero, so the only thing that varies between cases
        // is the pivot.
        TransformUniform transform;
        transform.pivot = {c.u, c.v, 1.0f, 0.0f};
        const Pixels pixels = draw_dynamic(make_target(4, 4), binding, transform);
        // Every fragment samples the same point, so any one pixel shows the result; coordinates 0
        // and 1 count as inside, while 1.01 and -0.01 count as outside.
        EXPECT_TRUE(near_colour(pixels.at(1, 2), c.expected)) << "pivot " << c.u << ", " << c.v;
    }
}

TEST_F(ShaderTest, HandTurnedBy45DegreesLeavesTheCornersTransparent) {
    const Pixmap pixmap = filled_pixmap(16, 16, {255, 0, 0, 255});
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "hand Texture");
    // A square turned by 45 degrees misses the corners of its own window but still reaches the
    // centre of each edge.
    const Pixels pixels = draw_dynamic(make_target(16, 16), binding, turn(45));
    for (const auto& [x, y] : {std::pair{0u, 0u}, {15u, 0u}, {0u, 15u}, {15u, 15u}}) {
        EXPECT_TRUE(near_colour(pixels.at(x, y), kTransparent)) << "corner " << x << ", " << y;
    }
    // The turned square still covers the centre and the middle of every edge.
    for (const auto& [x, y] : {std::pair{8u, 8u}, {0u, 8u}, {15u, 8u}, {8u, 0u}, {8u, 15u}}) {
        EXPECT_TRUE(near_colour(pixels.at(x, y), {255, 0, 0, 255})) << "at " << x << ", " << y;
    }
}

TEST_F(ShaderTest, DynamicShaderTurnsNonSquareTexturesWithoutShearing) {
    // A 2:1 texture whose left half is red: turned 180 degrees the red is on the right.
    const Pixmap pixmap = pattern(8, 4, [](std::uint32_t x, std::uint32_t) {
        return x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "hand Texture");
    // The aspect of 2.0 is the texture's 8 / 4. Turned half way round, the left half must land
    // exactly on the right half, with no shear.
    const Pixels pixels = draw_dynamic(make_target(8, 4), binding, turn(180, 0.5f, 0.5f, 2.0f));
    EXPECT_TRUE(near_colour(pixels.at(1, 1), {0, 0, 255, 255}));
    EXPECT_TRUE(near_colour(pixels.at(6, 2), {255, 0, 0, 255}));
}

// A quarter turn tells the two matrix columns apart and shows the aspect at work: the
// 8 x 4 texture turned in square units is 4 wide, so the outer columns of the window see
// nothing, and its top half (red) lands left of the centre, its bottom half (blue) right.
TEST_F(ShaderTest, DynamicShaderQuarterTurnOfANonSquareTexture) {
    const Pixmap pixmap = pattern(8, 4, [](std::uint32_t, std::uint32_t y) {
        return y < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, pixmap, "hand Texture");
    // The texture turned a quarter is 4 units wide in a window 8 wide, so only the middle four
    // columns are covered.
    const Pixels pixels = draw_dynamic(make_target(8, 4), binding, turn(90, 0.5f, 0.5f, 2.0f));
    const Rgba columns[8] = {kTransparent, kTransparent, {255, 0, 0, 255}, {255, 0, 0, 255},
                             {0, 0, 255, 255}, {0, 0, 255, 255}, kTransparent, kTransparent};
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            EXPECT_TRUE(near_colour(pixels.at(x, y), columns[x])) << "at " << x << ", " << y;
        }
    }
}

// Element renderers are prepared on workers: uploads there while the main thread submits
// must arrive whole (the device is created with implicit synchronisation).
TEST_F(ShaderTest, TexturesUploadedOnAWorkerWhileTheMainThreadDrawsAreComplete) {
    const TextureBinding background =
        create_texture_bind_group(gpu().device, gpu().queue, filled_pixmap(64, 64, {0, 0, 255, 255}), "Background");
    const Target busy = make_target(64, 64);
    std::vector<TextureBinding> uploaded;
    // The worker uploads 40 textures, each with its own red value, while the main thread keeps
    // submitting draws on the same queue.
    std::thread worker([&] {
        for (std::uint8_t i = 0; i < 40; ++i) {
            uploaded.push_back(create_texture_bind_group(gpu().device, gpu().queue,
                                                         filled_pixmap(64, 64, {i, 100, 50, 255}), "hand Texture"));
        }
    });
    for (int frame = 0; frame < 40; ++frame) {
        draw_pass(busy, kClearTransparent, [&](WGPURenderPassEncoder pass) {
            draw_quad(pass, pipelines_->pipeline(PipelineKind::Static), background.bind_group);
        });
    }
    worker.join();
    ASSERT_EQ(uploaded.size(), 40u);
    // Three uploads are sampled (first, middle and last), and each must show its own colour in
    // full.
    for (const std::uint8_t i : {0, 17, 39}) {
        const Pixels pixels = draw_static(make_target(4, 4), uploaded[i], kClearTransparent);
        EXPECT_TRUE(near_colour(pixels.at(2, 2), {i, 100, 50, 255})) << "texture " << int{i};
    }
}

class FadeShaderTest : public ShaderTest {
protected:
    // Only the two textures' views are taken; group 0 is built from them and the fade sampler in
    // the fade pipeline's own layout.
    Pixels draw_fade(const Pixmap& from, const Pixmap& to, const FadeUniform& fade) {
        const TextureBinding from_binding = create_texture_bind_group(gpu().device, gpu().queue, from, "Glyph a 0");
        const TextureBinding to_binding = create_texture_bind_group(gpu().device, gpu().queue, to, "Glyph a 1");
        std::array<WGPUBindGroupEntry, 3> entries{};
        entries[0].binding = 0;
        entries[0].textureView = from_binding.view.get();
        entries[1].binding = 1;
        entries[1].textureView = to_binding.view.get();
        entries[2].binding = 2;
        entries[2].sampler = pipelines_->fade.sampler.get();
        WGPUBindGroupDescriptor descriptor{};
        descriptor.layout = pipelines_->fade.digits_layout.get();
        descriptor.entryCount = entries.size();
        descriptor.entries = entries.data();
        const gpu::BindGroup pair = gpu::BindGroup::adopt(wgpuDeviceCreateBindGroup(gpu().device.get(), &descriptor));
        const gpu::Buffer buffer = uniform_buffer(gpu::bytes_of(fade));
        const gpu::BindGroup group1 = uniform_bind_group(pipelines_->fade.uniform_layout, buffer);
        // Rectangles are in the 16 x 16 target's pixels, as x, y, width and height.
        const Target target = make_target(16, 16);
        draw_pass(target, kClearTransparent, [&](WGPURenderPassEncoder pass) {
            draw_quad(pass, pipelines_->fade.pipeline, pair, &group1);
        });
        return read_back(target);
    }

    const Pixmap from_ = pattern(4, 4, distinct);
    const Pixmap to_ = pattern(4, 4, [](std::uint32_t x, std::uint32_t y) {
        return Rgba{static_cast<std::uint8_t>(200 - 40 * y), static_cast<std::uint8_t>(10 + 60 * x), 20, 255};
    });
};

// At progress 0 only the from rectangle is drawn and at progress 1 only the to rectangle; every
// pixel outside the shown rectangle stays transparent.
TEST_F(FadeShaderTest, ProgressZeroShowsExactlyTheOldGlyphAndOneExactlyTheNew) {
    for (const float progress : {0.0f, 1.0f}) {
        FadeUniform fade;
        fade.from_rect = {2, 2, 4, 4};
        fade.to_rect = {8, 8, 4, 4};
        fade.progress = progress;
        const Pixels pixels = draw_fade(from_, to_, fade);
        const Pixmap& shown = progress == 0.0f ? from_ : to_;
        const std::uint32_t left = progress == 0.0f ? 2 : 8;
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                // Both rectangles are placed at the same x and y, so one offset serves for both
                // axes.
                const bool inside = x >= left && x < left + 4 && y >= left && y < left + 4;
                const Rgba expected = inside ? texel(shown, x - left, y - left) : kTransparent;
                EXPECT_TRUE(near_colour(pixels.at(x, y), expected))
                    << "progress " << progress << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(FadeShaderTest, HalfwayMixesBothGlyphs) {
    FadeUniform fade;
    fade.from_rect = {0, 0, 4, 4};
    fade.to_rect = {0, 0, 4, 4};
    fade.progress = 0.5f;
    const Pixels pixels = draw_fade(from_, to_, fade);
    const Rgba a = texel(from_, 1, 2);
    const Rgba b = texel(to_, 1, 2);
    // At progress 0.5 each channel is the plain average of the two glyphs; the tolerance of 1
    // covers rounding.
    const Rgba mixed{static_cast<std::uint8_t>((a[0] + b[0]) / 2), static_cast<std::uint8_t>((a[1] + b[1]) / 2),
                     static_cast<std::uint8_t>((a[2] + b[2]) / 2), 255};
    EXPECT_TRUE(near_colour(pixels.at(1, 2), mixed, 1));
}

// Pixel centres lie at .5: a rectangle starting at 4.5 puts pixel 4 at u = 0 and pixel 8 at u = 1.
TEST_F(FadeShaderTest, RectangleEdgesAtCoordinatesZeroAndOneAreInside) {
    FadeUniform fade;
    fade.from_rect = {4.5f, 4.5f, 4, 4};
    // This rectangle is tiny and progress is 0, so only the from glyph can show.
    fade.to_rect = {0, 0, 0.5f, 0.5f};
    fade.progress = 0.0f;
    const Pixels pixels = draw_fade(from_, to_, fade);
    // Pixel 4's centre, 4.5, is u = 0, so it shows texel 0; pixel 8's centre, 8.5, is u = 1, so it
    // shows the last texel, 3.
    EXPECT_TRUE(near_colour(pixels.at(4, 4), texel(from_, 0, 0)));
    EXPECT_TRUE(near_colour(pixels.at(8, 8), texel(from_, 3, 3)));
    // Pixels 3 and 9 fall just outside the rectangle on each axis, so they stay transparent.
    EXPECT_TRUE(near_colour(pixels.at(3, 4), kTransparent));
    EXPECT_TRUE(near_colour(pixels.at(9, 8), kTransparent));
    EXPECT_TRUE(near_colour(pixels.at(8, 9), kTransparent));
}

// A preview background is stretched over the content with linear filtering; glyphs in a
// fade are read texel for texel. Two texels over four pixels tell the filters apart.
TEST_F(FadeShaderTest, TexturesFilterLinearlyAndTheFadeSamplerTakesTheNearestTexel) {
    const Pixmap black_white = pattern(2, 1, [](std::uint32_t x, std::uint32_t) {
        return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    });
    const TextureBinding binding = create_texture_bind_group(gpu().device, gpu().queue, black_white, "Background");
    const Pixels stretched = draw_static(make_target(4, 1), binding, kClearTransparent);
    // Pixel centres lie at u = 0.125, 0.375, 0.625 and 0.875, and texel centres at 0.25 and 0.75.
    // Clamping the edge gives 0; a quarter and three quarters of the way give 64 and 191; the last
    // pixel is clamped to 255.
    const std::uint8_t linear[4] = {0, 64, 191, 255};
    for (std::uint32_t x = 0; x < 4; ++x) {
        EXPECT_TRUE(near_colour(stretched.at(x, 0), {linear[x], linear[x], linear[x], 255}, 1)) << "linear at " << x;
    }

    FadeUniform fade;
    fade.from_rect = {0, 0, 4, 1};
    fade.to_rect = {0, 0, 4, 1};
    fade.progress = 0.0f;
    const Pixels glyph = draw_fade(black_white, black_white, fade);
    // Nearest sampling gives each texel to two whole pixels, with no mixed values.
    const std::uint8_t nearest[4] = {0, 0, 255, 255};
    for (std::uint32_t x = 0; x < 4; ++x) {
        EXPECT_TRUE(near_colour(glyph.at(x, 0), {nearest[x], nearest[x], nearest[x], 255})) << "nearest at " << x;
    }
}

TEST_F(ShaderTest, CrossfadeLaysTheOldFrameOverTheNewByItsOpacity) {
    const CrossfadePipeline crossfade = create_crossfade_pipeline(gpu().device, WGPUTextureFormat_RGBA8Unorm);
    const Target old_frame = make_target(8, 8);
    // An empty pass with a red clear colour makes the whole old frame red.
    draw_pass(old_frame, WGPUColor{1, 0, 0, 1}, [](WGPURenderPassEncoder) {});
    const Rgba old_colour{255, 0, 0, 255};
    const Rgba new_colour{0, 0, 255, 255};

    struct Case {
        float opacity;
        Rgba expected;
    };
    // Opacity 0 shows only the new frame, opacity 1 only the old, and 0.5 an even mix of red and
    // blue.
    for (const Case c : {Case{0.0f, new_colour}, Case{1.0f, old_colour}, Case{0.5f, Rgba{128, 0, 128, 255}}}) {
        const gpu::Buffer buffer = uniform_buffer(gpu::bytes_of(CrossfadeOpacityUniform::of(c.opacity)));
        std::array<WGPUBindGroupEntry, 2> entries{};
        entries[0].binding = 0;
        entries[0].textureView = old_frame.view.get();
        entries[1].binding = 1;
        entries[1].buffer = buffer.get();
        WGPUBindGroupDescriptor descriptor{};
        descriptor.layout = crossfade.layout.get();
        descriptor.entryCount = entries.size();
        descriptor.entries = entries.data();
        const gpu::BindGroup group = gpu::BindGroup::adopt(wgpuDeviceCreateBindGroup(gpu().device.get(), &descriptor));

        const Target frame = make_target(8, 8);
        // The new frame is first cleared to blue.
        draw_pass(frame, WGPUColor{0, 0, 1, 1}, [](WGPURenderPassEncoder) {});
        // With no clear colour, the second pass keeps the blue and blends the old frame over it.
        draw_pass(frame, std::nullopt, [&](WGPURenderPassEncoder pass) {
            wgpuRenderPassEncoderSetPipeline(pass, crossfade.pipeline.get());
            wgpuRenderPassEncoderSetBindGroup(pass, 0, group.get(), 0, nullptr);
            // Three vertices with no vertex buffer bound: the triangle's positions come from the
            // shader itself.
            wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
        });
        const Pixels pixels = read_back(frame);
        for (const auto& [x, y] : {std::pair{0u, 0u}, {7u, 7u}, {3u, 5u}}) {
            // Only the half-way mix is allowed an error of 1 for rounding; the end cases must
            // match exactly.
            EXPECT_TRUE(near_colour(pixels.at(x, y), c.expected, c.opacity == 0.5f ? 1 : 0))
                << "opacity " << c.opacity << " at " << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace vantorell::renderer
