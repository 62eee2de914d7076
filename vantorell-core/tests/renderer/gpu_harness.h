#pragma once

// A GPU device on the software Vulkan driver without a window, shared by every test of
// the binary, and offscreen targets that read their pixels back.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/capture.h"
#include "renderer/webgpu/handle.h"
#include "svg/pixmap.h"

namespace vantorell::renderer::testing {

using Rgba = std::array<std::uint8_t, 4>;

struct Gpu {
    gpu::Instance instance;
    gpu::Adapter adapter;
    gpu::Device device;
    gpu::Queue queue;
};

// A texture to draw into and read back (rgba8unorm, usable as a texture too).
struct Target {
    gpu::Texture texture;
    gpu::TextureView view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The texels of a target, rows from the top.
struct Pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;

    Rgba at(std::uint32_t x, std::uint32_t y) const;
};

// The device of this test binary, made on first use. Without any adapter the test that
// asks fails with the reason (CI has the software driver: a missing one is a fault).
class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const Gpu& gpu() const { return *gpu_; }
    Target make_target(std::uint32_t width, std::uint32_t height) const;
    Pixels read_back(const Target& target) const;
    // One render pass into the target, cleared to `clear` or else keeping its contents;
    // `draw` records the draws; then submits.
    void draw_pass(const Target& target, std::optional<WGPUColor> clear,
                   const std::function<void(WGPURenderPassEncoder)>& draw) const;
    // Every pixel of the pixmap set to `colour`.
    static Pixmap filled_pixmap(std::uint32_t width, std::uint32_t height, Rgba colour);
    // The GPU errors logged since SetUp (every test fails on any left at its end).
    std::vector<std::string> gpu_errors() const;
    // The same, forgotten: for tests that provoke errors on purpose.
    std::vector<std::string> take_gpu_errors();

private:
    const Gpu* gpu_ = nullptr;
    std::unique_ptr<log::LogCapture> capture_;
};

// Compares each channel within `tolerance`.
::testing::AssertionResult near_colour(Rgba actual, Rgba expected, int tolerance = 0);

std::string describe(Rgba colour);

}  // namespace vantorell::renderer::testing
