// One offscreen 1920 x 1080 frame: a full-window background quad, three hands (Dynamic) and
// one small Static part, on whatever adapter the set-up finds (the
// software Vulkan driver in CI: set VK_ICD_FILENAMES). "Time" is the process's CPU time per
// frame up to the GPU finishing: every thread, so with a software driver it includes the
// rasterisation itself. "CPU" is the calling thread alone: recording and submission.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "renderer/gpu_device.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/quad.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/svg/uniforms.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/requests.h"
#include "svg/pixmap.h"

namespace {

using namespace vantorell;
using namespace vantorell::renderer;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
// The background texture is this square, while its quad covers the whole kWidth x kHeight target.
constexpr std::uint32_t kContent = 1080;  // the clock's square content rectangle

// User plus system time of the whole process, so driver worker threads (software rasterisation
// included) count; the microsecond fields are summed and divided by 1e6.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Fills four bytes per pixel in row-major order, with the index computed in `std::size_t`. With
// alpha 255, red equals x % 256 and repeats every 256 pixels. With alpha 96 at x = 1000, red is
// 1000 * 96 / 255 = 376, and 376 % 256 = 120.
Pixmap gradient_pixmap(std::uint32_t width, std::uint32_t height, std::uint8_t alpha) {
    Pixmap pixmap = *Pixmap::create(width, height);
    auto data = pixmap.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &data[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * alpha / 255 % 256);
            p[1] = static_cast<std::uint8_t>(y * alpha / 255 % 256);
            p[2] = alpha / 2;
            p[3] = alpha;
        }
    }
    return pixmap;
}

// Owns every GPU object of one frame. `hands`, `hand_vertices`, `transforms` and
// `transform_groups` are parallel vectors indexed by hand, three entries each.
struct Scene {
    gpu::Instance instance;
    gpu::Device device;
    gpu::Queue queue;
    ClockPipelines pipelines;
    gpu::Texture target;
    gpu::TextureView target_view;
    TextureBinding background;
    gpu::Buffer background_vertices;
    std::vector<TextureBinding> hands;
    std::vector<gpu::Buffer> hand_vertices;
    std::vector<gpu::Buffer> transforms;
    std::vector<gpu::BindGroup> transform_groups;
    TextureBinding badge;
    gpu::Buffer badge_vertices;
};

// A vertex-only buffer whose quad is `width` x `height` placed within the kWidth x kHeight window.
gpu::Buffer quad_buffer(const gpu::Device& device, std::uint32_t width, std::uint32_t height) {
    return gpu::create_buffer_with_contents(device, "Quad Vertices", WGPUBufferUsage_Vertex,
                                            gpu::bytes_of(quad_vertices(width, height, kWidth, kHeight)));
}

// `hand_width` x `hand_height`: the quad each hand is drawn over.
std::optional<Scene> make_scene(std::string& failure, std::uint32_t hand_width, std::uint32_t hand_height) {
    auto made = create_headless_gpu();
    if (!made.ok()) return failure = made.error(), std::nullopt;

    // Instance and device are moved in first; every other member starts empty and is filled below,
    // the queue before anything that writes through it.
    Scene scene{std::move(made->instance), std::move(made->device), {}, {}, {}, {}, {}, {}, {}, {},
                {}, {}, {}, {}};
    scene.queue = std::move(made->queue);
    scene.pipelines = create_pipelines(scene.device, WGPUTextureFormat_BGRA8Unorm);

    // Render-attachment usage only: frames are drawn here but never read back or presented.
    WGPUTextureDescriptor target{};
    target.usage = WGPUTextureUsage_RenderAttachment;
    target.size = WGPUExtent3D{kWidth, kHeight, 1};
    target.format = WGPUTextureFormat_BGRA8Unorm;
    scene.target = gpu::Texture::adopt(wgpuDeviceCreateTexture(scene.device.get(), &target));
    scene.target_view = gpu::TextureView::adopt(wgpuTextureCreateView(scene.target.get(), nullptr));

    scene.background =
        create_texture_bind_group(scene.device, scene.queue, gradient_pixmap(kContent, kContent, 255), "Background");
    scene.background_vertices = quad_buffer(scene.device, kWidth, kHeight);
    // Each hand gets its own translucent texture, quad, uniform buffer and bind group. The buffer
    // is CopyDst so `draw_frame` can rewrite it every frame.
    for (int i = 0; i < 3; ++i) {
        scene.hands.push_back(create_texture_bind_group(scene.device, scene.queue,
                                                        gradient_pixmap(hand_width, hand_height, 96), "hand Texture"));
        scene.hand_vertices.push_back(quad_buffer(scene.device, hand_width, hand_height));
        scene.transforms.push_back(gpu::create_buffer_with_contents(
            scene.device, "hand Transform", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
            gpu::bytes_of(TransformUniform{})));
        WGPUBindGroupEntry entry{};
        entry.binding = 0;
        entry.buffer = scene.transforms.back().get();
        entry.size = sizeof(TransformUniform);
        WGPUBindGroupDescriptor descriptor{};
        descriptor.layout = scene.pipelines.transform_bind_group_layout.get();
        descriptor.entryCount = 1;
        descriptor.entries = &entry;
        scene.transform_groups.push_back(
            gpu::BindGroup::adopt(wgpuDeviceCreateBindGroup(scene.device.get(), &descriptor)));
    }
    // An opaque 120 x 40 part drawn with the Static pipeline, with no transform.
    scene.badge = create_texture_bind_group(scene.device, scene.queue, gradient_pixmap(120, 40, 255), "Badge Texture");
    const QuadVertices badge_quad = quad_vertices(120, 40, kWidth, kHeight);
    scene.badge_vertices = gpu::create_buffer_with_contents(
        scene.device, "Badge Vertex Buffer", WGPUBufferUsage_Vertex,
        gpu::bytes_of(badge_quad));
    return scene;
}

// Hand i turns 0.01 * (i + 1) radians per frame, so at frame 100 the third hand is at 3.0 radians.
// The three uniform writes go through the queue before the submit at the end, so the draw sees
// them.
void draw_frame(Scene& scene, int frame) {
    for (std::size_t i = 0; i < scene.transforms.size(); ++i) {
        const float angle = static_cast<float>(frame) * 0.01f * static_cast<float>(i + 1);
        TransformUniform transform;
        transform.matrix = {std::cos(angle), -std::sin(angle), 0, 0, std::sin(angle), std::cos(angle), 0, 0,
                            0, 0, 1, 0, 0, 0, 0, 1};
        transform.pivot = {0.5f, 0.5f, 1.0f, 0.0f};
        wgpuQueueWriteBuffer(scene.queue.get(), scene.transforms[i].get(), 0, &transform, sizeof transform);
    }

    gpu::CommandEncoder encoder =
        gpu::CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(scene.device.get(), nullptr));
    gpu::RenderPassEncoder pass =
        gpu::begin_color_pass(encoder, scene.target_view.get(), WGPUColor{0.1, 0.1, 0.1, 1.0});
    WGPURenderPassEncoder p = pass.get();
    const ClockPipelines& pipelines = scene.pipelines;
    const std::uint32_t no_offset = 0;

    // The shared index buffer is bound once for every draw; each `DrawIndexed` of 6 indices is one
    // quad of two triangles.
    wgpuRenderPassEncoderSetIndexBuffer(p, pipelines.index_buffer.get(), WGPUIndexFormat_Uint16, 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetVertexBuffer(p, 0, scene.background_vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetPipeline(p, pipelines.pipeline(PipelineKind::Static).get());
    wgpuRenderPassEncoderSetBindGroup(p, 0, scene.background.bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderDrawIndexed(p, 6, 1, 0, 0, 0);
    for (std::size_t i = 0; i < scene.hands.size(); ++i) {
        wgpuRenderPassEncoderSetVertexBuffer(p, 0, scene.hand_vertices[i].get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetPipeline(p, pipelines.pipeline(PipelineKind::Dynamic).get());
        wgpuRenderPassEncoderSetBindGroup(p, 0, scene.hands[i].bind_group.get(), 0, nullptr);
        // WebGPU requires the offset count to match the layout's dynamic bindings, so this single
        // zero offset relies on the transform binding being dynamic.
        wgpuRenderPassEncoderSetBindGroup(p, 1, scene.transform_groups[i].get(), 1, &no_offset);
        wgpuRenderPassEncoderDrawIndexed(p, 6, 1, 0, 0, 0);
    }
    // The badge is drawn last, so it lies over the hands.
    wgpuRenderPassEncoderSetVertexBuffer(p, 0, scene.badge_vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetPipeline(p, pipelines.pipeline(PipelineKind::Static).get());
    wgpuRenderPassEncoderSetBindGroup(p, 0, scene.badge.bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderDrawIndexed(p, 6, 1, 0, 0, 0);
    wgpuRenderPassEncoderEnd(p);

    // Submitted without waiting; the caller waits on the queue, and that wait is inside the timed
    // span.
    gpu::CommandBuffer commands = gpu::CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    const WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(scene.queue.get(), 1, &raw);
}

// Arguments: the hands' quad, width and height in pixels.
void BM_ClockFrame1080p(benchmark::State& state) {
    std::string failure;
    // The two benchmark arguments are the hand quad's width and height.
    std::optional<Scene> scene = make_scene(failure, static_cast<std::uint32_t>(state.range(0)),
                                            static_cast<std::uint32_t>(state.range(1)));
    if (!scene) {
        state.SkipWithError(("no GPU: " + failure).c_str());
        return;
    }
    int frame = 0;
    // Warm up: the first frames compile the pipelines in the driver.
    for (; frame < 3; ++frame) draw_frame(*scene, frame);
    (void)gpu::wait_for_queue(scene->instance, scene->queue);
    // Wall time is summed over iterations and reported as a per-iteration average through
    // `kAvgIterations`, alongside the manual CPU time.
    double wall_ms = 0.0;
    for (auto _ : state) {
        const auto wall_start = std::chrono::steady_clock::now();
        const double start = process_cpu_seconds();
        draw_frame(*scene, frame++);
        if (auto done = gpu::wait_for_queue(scene->instance, scene->queue); !done.ok()) {
            state.SkipWithError(done.error().c_str());
            return;
        }
        // With `UseManualTime`, the reported time is this process-CPU span, which runs from before
        // recording to after the GPU finishes.
        state.SetIterationTime(process_cpu_seconds() - start);
        wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();
    }
    state.counters["wall_ms"] = benchmark::Counter(wall_ms, benchmark::Counter::kAvgIterations);
}
// Hand-sized quads (a hand's box), then hands over the whole clock square as the clock's
// own hands are drawn (each hand texture is an image of the fitted drawing).
BENCHMARK(BM_ClockFrame1080p)
    ->Args({48, 480})
    ->Args({kContent, kContent})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

}  // namespace
