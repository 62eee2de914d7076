// Uploads reuse the memory of textures released before them: whatever is reused, every
// texture must show exactly its own pixels, also while its copy may still be in flight.

#include <thread>
#include <vector>

#include "gpu_harness.h"
#include "renderer/svg/pipelines.h"
#include "renderer/svg/texture_binding.h"
#include "renderer/unused_memory.h"

namespace vantorell::renderer {
namespace {

using testing::Pixels;
using testing::Rgba;
using testing::Target;

constexpr WGPUColor kClearTransparent{0, 0, 0, 0};
constexpr std::uint32_t kSide = 256;  // 256 KiB a texture: big enough to need staging memory

class TextureUploadTest : public testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        pipelines_ = std::make_unique<ClockPipelines>(
            create_pipelines(gpu().device, WGPUTextureFormat_RGBA8Unorm));
    }

    static Rgba colour(std::uint8_t i) {
        return Rgba{i, static_cast<std::uint8_t>(255 - i), 90, 255};
    }

    TextureBinding upload(std::uint8_t i) const {
        const Pixmap pixmap = filled_pixmap(kSide, kSide, colour(i));
        return create_texture_bind_group(gpu().device, gpu().queue, pixmap, "hand Texture");
    }

    // The whole texture drawn at its own size, so every texel is checked.
    void expect_shows(const TextureBinding& binding, std::uint8_t i) const {
        const Target target = make_target(kSide, kSide);
        draw_pass(target, kClearTransparent, [&](WGPURenderPassEncoder pass) {
            wgpuRenderPassEncoderSetIndexBuffer(pass, pipelines_->index_buffer.get(),
                                                WGPUIndexFormat_Uint16, 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, pipelines_->vertex_buffer.get(), 0,
                                                 WGPU_WHOLE_SIZE);
            const gpu::RenderPipeline& pipeline = pipelines_->pipeline(PipelineKind::Static);
            wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
            wgpuRenderPassEncoderSetBindGroup(pass, 0, binding.bind_group.get(), 0, nullptr);
            wgpuRenderPassEncoderDrawIndexed(pass, 6, 1, 0, 0, 0);
        });
        const Pixels pixels = read_back(target);
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < kSide; ++y) {
            for (std::uint32_t x = 0; x < kSide; ++x) {
                if (pixels.at(x, y) != colour(i)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u) << "texture " << int{i};
    }

    // Thirty uploads on a thread of their own, keeping every tenth in `kept`.
    std::thread churn_on_a_worker(std::vector<std::pair<std::uint8_t, TextureBinding>>& kept) {
        return std::thread([this, &kept] {
            for (std::uint8_t i = 0; i < 30; ++i) {
                TextureBinding binding = upload(i);
                if (i % 10 == 9) kept.emplace_back(i, std::move(binding));
            }
        });
    }

    std::unique_ptr<ClockPipelines> pipelines_;
};

// Released at once, before their copies can have run: the memory they give back must not
// be handed to a new texture while a pending copy or a kept texture still uses it.
TEST_F(TextureUploadTest, TexturesDroppedRightAfterUploadLeaveTheKeptOnesWhole) {
    std::vector<std::pair<std::uint8_t, TextureBinding>> kept;
    for (std::uint8_t i = 0; i < 40; ++i) {
        TextureBinding binding = upload(i);
        if (i % 8 == 7) kept.emplace_back(i, std::move(binding));
    }
    for (const auto& [i, binding] : kept) expect_shows(binding, i);
}

TEST_F(TextureUploadTest, UploadsChurningOnAWorkerWhileTheMainThreadDrawsStayExact) {
    std::vector<std::pair<std::uint8_t, TextureBinding>> kept;
    std::thread worker = churn_on_a_worker(kept);
    const TextureBinding shown = upload(200);
    for (int frame = 0; frame < 20; ++frame) expect_shows(shown, 200);
    worker.join();
    ASSERT_EQ(kept.size(), 3u);
    for (const auto& [i, binding] : kept) expect_shows(binding, i);
}

// Memory handed back between frames, while a worker's copies may still be in flight: what
// is in use stays, and later uploads get memory again.
TEST_F(TextureUploadTest, MemoryReturnedWhileAWorkerUploadsLeavesEveryTextureWhole) {
    std::vector<std::pair<std::uint8_t, TextureBinding>> kept;
    std::thread worker = churn_on_a_worker(kept);
    const TextureBinding shown = upload(200);
    for (int frame = 0; frame < 20; ++frame) {
        return_unused_memory(gpu().device);
        expect_shows(shown, 200);
    }
    worker.join();
    return_unused_memory(gpu().device);
    const TextureBinding after = upload(201);
    expect_shows(after, 201);
    ASSERT_EQ(kept.size(), 3u);
    for (const auto& [i, binding] : kept) expect_shows(binding, i);
}

}  // namespace
}  // namespace vantorell::renderer
