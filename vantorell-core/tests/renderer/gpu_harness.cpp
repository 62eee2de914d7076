/*
 * One headless GPU device is created lazily by the first GpuTest::SetUp and shared by all later
 * tests of the binary. A gtest global environment deletes it after the last test, ahead of static
 * destruction. Each test also captures log records from SetUp to TearDown and fails if any error
 * records remain. Tests draw into offscreen RGBA8 targets with draw_pass and copy the texels back
 * into Pixels with read_back. near_colour then compares the pixels read back.
 */
#include "gpu_harness.h"

#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "renderer/gpu_device.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/readback.h"
#include "renderer/webgpu/requests.h"

namespace vantorell::renderer::testing {

namespace {

// Holds either the device objects or, when creation failed, the reason text shown by every GPU
// test.
struct SharedGpu {
    std::optional<Gpu> gpu;
    std::string failure;
};

// Made once per binary, released after the last test (before static destruction, which
// would be too late for the driver).
SharedGpu* shared_gpu = nullptr;

class GpuEnvironment : public ::testing::Environment {
public:
    // Runs once after all tests, so a device created by any test lives until the whole run ends.
    void TearDown() override {
        delete shared_gpu;
        shared_gpu = nullptr;
    }
};
// Registering at static initialisation places the environment before main runs the tests. gtest
// takes ownership of the environment object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

SharedGpu make_shared_gpu() {
    SharedGpu shared;
    auto made = create_headless_gpu();
    if (!made.ok()) {
        const char* icd = std::getenv("VK_ICD_FILENAMES");
        // The failure text adds the VK_ICD_FILENAMES value, or "unset", because that variable
        // selects which Vulkan driver is loaded.
        shared.failure = fmt::format("{} (VK_ICD_FILENAMES={})", made.error(), icd ? icd : "unset");
        return shared;
    }
    shared.gpu = Gpu{std::move(made->instance), std::move(made->adapter), std::move(made->device),
                     std::move(made->queue)};
    return shared;
}

}  // namespace

Rgba Pixels::at(std::uint32_t x, std::uint32_t y) const {
    // Texels are packed row-major at four bytes each with no row padding. For example, (50, 50) in
    // a 100-wide image starts at (50 × 100 + 50) × 4 = 20200.
    const std::size_t offset = (std::size_t{y} * width + x) * 4;
    return Rgba{bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]};
}

void GpuTest::SetUp() {
    // Creation is attempted only once. After a failure, shared_gpu stays non-null with an empty
    // gpu, so each later test fails at once with the same reason rather than retrying.
    if (shared_gpu == nullptr) shared_gpu = new SharedGpu(make_shared_gpu());
    ASSERT_TRUE(shared_gpu->gpu.has_value()) << "GPU tests need the software Vulkan driver: " << shared_gpu->failure;
    gpu_ = &*shared_gpu->gpu;
    // The capture is made only after the device check passes. A test that fails that assertion
    // therefore skips the error check in TearDown.
    capture_ = std::make_unique<log::LogCapture>();
}

void GpuTest::TearDown() {
    if (capture_) {
        EXPECT_TRUE(gpu_errors().empty()) << ::testing::PrintToString(gpu_errors());
    }
    capture_.reset();
}

std::vector<std::string> GpuTest::gpu_errors() const {
    std::vector<std::string> errors;
    if (!capture_) return errors;
    for (const auto& record : capture_->records()) {
        // Only Error-level records count, each formatted as "target: message".
        if (record.level == log::Level::Error) errors.push_back(record.target + ": " + record.message);
    }
    return errors;
}

std::vector<std::string> GpuTest::take_gpu_errors() {
    std::vector<std::string> errors = gpu_errors();
    // Clearing the capture stops TearDown from reporting errors a test has already taken and
    // checked.
    if (capture_) capture_->clear();
    return errors;
}

Target GpuTest::make_target(std::uint32_t width, std::uint32_t height) const {
    WGPUTextureDescriptor descriptor{};
    // CopySrc is needed for read_back to copy the texture out, and TextureBinding lets another
    // pass sample the target as a texture.
    descriptor.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc | WGPUTextureUsage_TextureBinding;
    descriptor.size = WGPUExtent3D{width, height, 1};
    descriptor.format = WGPUTextureFormat_RGBA8Unorm;
    Target target;
    target.texture = gpu::Texture::adopt(wgpuDeviceCreateTexture(gpu_->device.get(), &descriptor));
    target.view = gpu::TextureView::adopt(wgpuTextureCreateView(target.texture.get(), nullptr));
    target.width = width;
    target.height = height;
    return target;
}

void GpuTest::draw_pass(const Target& target, std::optional<WGPUColor> clear,
                        const std::function<void(WGPURenderPassEncoder)>& draw) const {
    gpu::CommandEncoder encoder =
        gpu::CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(gpu_->device.get(), nullptr));
    gpu::RenderPassEncoder pass = gpu::begin_color_pass(encoder, target.view.get(), clear);
    draw(pass.get());
    // The pass must be ended before the encoder is finished. The work is submitted without
    // waiting, so read_back sees it through its own submission afterwards.
    wgpuRenderPassEncoderEnd(pass.get());
    gpu::CommandBuffer commands = gpu::CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    const WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu_->queue.get(), 1, &raw);
}

Pixels GpuTest::read_back(const Target& target) const {
    const gpu::Buffer buffer =
        gpu::create_readback_buffer(gpu_->device, "Readback", target.width, target.height);
    gpu::submit_readback(gpu_->device, gpu_->queue, target.texture, buffer, target.width,
                         target.height);
    Pixels pixels;
    pixels.width = target.width;
    pixels.height = target.height;
    const std::size_t row_bytes = std::size_t{target.width} * 4;
    pixels.bytes.resize(row_bytes * target.height);
    auto read = gpu::read_rows(gpu_->instance, buffer, target.width, target.height,
                               [&](std::uint32_t y, std::span<const std::uint8_t> row) {
                                   // Copies width × 4 bytes of each row to offset y × row_bytes,
                                   // giving the tightly packed layout that Pixels::at expects.
                                   std::memcpy(&pixels.bytes[y * row_bytes], row.data(), row_bytes);
                               });
    // A failed read is a non-fatal failure, and the pixels still come back with their zero-filled
    // bytes.
    EXPECT_TRUE(read.ok()) << read.error();
    return pixels;
}

Pixmap GpuTest::filled_pixmap(std::uint32_t width, std::uint32_t height, Rgba colour) {
    Pixmap pixmap = *Pixmap::create(width, height);
    auto data = pixmap.data();
    // Writes the four colour bytes into each four-byte texel in turn.
    for (std::size_t i = 0; i < data.size(); i += 4) std::memcpy(&data[i], colour.data(), 4);
    return pixmap;
}

std::string describe(Rgba colour) {
    return fmt::format("({}, {}, {}, {})", colour[0], colour[1], colour[2], colour[3]);
}

::testing::AssertionResult near_colour(Rgba actual, Rgba expected, int tolerance) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Each channel is widened to int before subtracting, so 0 against 255 gives a difference
        // of 255, not a wrapped byte.
        if (std::abs(int{actual[i]} - int{expected[i]}) > tolerance) {
            return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vantorell::renderer::testing
