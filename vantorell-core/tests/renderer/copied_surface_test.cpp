// Frames drawn offscreen and copied into the CPU presenter's buffer: the colours as drawn, as
// much of the frame as the buffer holds when the window's size changed meanwhile, and
// nothing written where the buffer cannot take it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gpu_harness.h"
#include "message_test_support.h"
#include "renderer/copied_surface.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/webgpu/requests.h"

namespace vantorell::renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeSurface;
using testing::FakeSurfaceState;

// Both the fixture and the FakeSurface hold state_, so a test can read what the presenter wrote,
// how many presents and buffers it asked for, and each resize.
class CopiedSurfaceTest : public testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        surface_.emplace(gpu().instance, std::make_unique<FakeSurface>(state_));
    }
    void configure(std::uint32_t width, std::uint32_t height) {
        SurfaceConfig config;
        // CopiedSurface::FORMAT is the only format these tests configure, and the resize test
        // checks that acquired textures carry it.
        config.format = CopiedSurface::FORMAT;
        config.width = width;
        config.height = height;
        surface_->configure(gpu().device, config);
    }
    // Acquires a frame, clears it to 0x4080bf (and its alpha to 1), presents it.
    void draw_and_present() {
        // A frame can only be acquired after configure; present without an acquired frame does
        // nothing, as the last test shows.
        SurfaceTexture frame = surface_->current_texture();
        ASSERT_TRUE(frame.acquired()) << "status " << frame.status;
        const gpu::TextureView view =
            gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
        const gpu::CommandEncoder encoder =
            gpu::CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(gpu().device.get(), nullptr));
        // A pass that only clears writes its colour over the whole texture; 64, 128 and 191 are
        // 0x40, 0x80 and 0xbf.
        const gpu::RenderPassEncoder pass = gpu::begin_color_pass(
            encoder, view.get(), WGPUColor{64.0 / 255, 128.0 / 255, 191.0 / 255, 1.0});
        wgpuRenderPassEncoderEnd(pass.get());
        const gpu::CommandBuffer commands =
            gpu::CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), nullptr));
        const WGPUCommandBuffer raw = commands.get();
        // The clear is submitted before present, so the texture holds the colour when present
        // copies it.
        wgpuQueueSubmit(gpu().queue.get(), 1, &raw);
        surface_->present();
    }
    // Only warnings are collected, so lower-level messages do not affect the IsEmpty and
    // ElementsAre checks.
    std::vector<std::string> warnings() const { return capture_.messages(log::Level::Warn); }

    std::shared_ptr<FakeSurfaceState> state_ = std::make_shared<FakeSurfaceState>();
    std::optional<CopiedSurface> surface_;
    log::LogCapture capture_;
};

// The buffer as the window gives it: the frame's size, or another one when the window's size
// changed since the surface was configured, and rows with room to spare.
TEST_F(CopiedSurfaceTest, TheFrameLandsInTheBufferAsFarAsItReaches) {
    struct Case {
        const char* label;
        // nullopt leaves the buffer at the configured size; a pair gives it another width and
        // height.
        std::optional<std::pair<std::uint32_t, std::uint32_t>> buffer_size;
        // Bytes each buffer row has beyond its pixels.
        std::size_t extra_pitch;
        std::uint32_t drawn_width;  // of the buffer's columns and rows, those with the frame
        std::uint32_t drawn_height;
    };
    // In each direction the drawn extent is the smaller of frame and buffer: a 90 x 8 buffer still
    // gets only 70 x 5, and a 30 x 2 buffer gets 30 x 2.
    const Case cases[] = {
        {"the frame's size", std::nullopt, 0, 70, 5},
        {"rows with room to spare", std::nullopt, 12, 70, 5},
        {"a window grown", std::pair{90u, 8u}, 0, 70, 5},
        {"a window shrunk", std::pair{30u, 2u}, 0, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh state per case, so the presents and resizes counts start at zero.
        state_ = std::make_shared<FakeSurfaceState>();
        state_->buffer_size = c.buffer_size;
        state_->extra_pitch = c.extra_pitch;
        // The fake holds its own pointer to the state it was built with, so a new state needs a
        // new surface.
        surface_.emplace(gpu().instance, std::make_unique<FakeSurface>(state_));
        // 70 texels are 280 bytes: more than one padded row of 256.
        configure(70, 5);
        draw_and_present();
        // Only the configured 70 x 5 is recorded, whatever size the buffer comes back with.
        EXPECT_THAT(state_->resizes, ElementsAre(std::pair{70u, 5u}));
        EXPECT_EQ(state_->presents, 1);
        for (std::uint32_t y = 0; y < state_->buffer_height(); ++y) {
            for (std::uint32_t x = 0; x < state_->buffer_width(); ++x) {
                const std::uint32_t pixel = state_->pixel(x, y);
                if (x < c.drawn_width && y < c.drawn_height) {
                    // The top byte is left out, since the rows are 0x00RRGGBB, the layout the
                    // warning test names.
                    ASSERT_EQ(pixel & 0xffffff, 0x4080bfu) << x << ", " << y;
                } else {
                    // Cells past the frame keep the fake's 0xab bytes, so any other value means
                    // the copy wrote outside the drawn area.
                    ASSERT_EQ(pixel, 0xababababu) << x << ", " << y;
                }
            }
        }
        // Nothing past the buffer's last row.
        const std::size_t end = state_->buffer_pitch() * state_->buffer_height();
        // GUARD fills the bytes beyond the buffer; a copy sized by the frame's pitch or height
        // instead of the buffer's would overwrite them.
        for (std::size_t i = end; i < state_->bytes.size(); ++i)
            ASSERT_EQ(state_->bytes[i], FakeSurfaceState::GUARD);
    }
    // None of the four cases, the shrunk window included, is worth a warning.
    EXPECT_THAT(warnings(), IsEmpty());
}

TEST_F(CopiedSurfaceTest, ABufferThatCannotTakeTheFrameIsLeftAloneWithAWarning) {
    struct Case {
        const char* label;
        bool xrgb;
        std::optional<std::string> present_error;
        int presents;
        bool written;
        std::string warning;
    };
    // A buffer that is not XRGB is refused before presenting, so there are no presents and no
    // bytes written. A failing presenter is still called once, after the copy, and its error text
    // follows the warning's prefix.
    const Case cases[] = {
        {"not 0x00RRGGBB", false, std::nullopt, 0, false,
         "Could not show the frame: the window's buffer does not hold 32-bit 0x00RRGGBB rows"},
        {"the presenter fails", true, "the window is gone", 1, true,
         "Could not show the frame: the window is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // state_ is kept across these cases, so the capture and the presents count are reset by
        // hand.
        capture_.clear();
        state_->xrgb = c.xrgb;
        state_->present_error = c.present_error;
        state_->presents = 0;
        configure(8, 4);
        draw_and_present();
        EXPECT_EQ(state_->presents, c.presents);
        EXPECT_EQ(!state_->untouched(), c.written);
        EXPECT_THAT(warnings(), ElementsAre(c.warning));
    }
}

TEST_F(CopiedSurfaceTest, OnlyAnAcquiredFrameIsPresentedAndAResizeGivesTheNewSize) {
    configure(8, 4);
    // No frame has been acquired yet, so present must not even ask the fake for a buffer.
    surface_->present();
    EXPECT_EQ(state_->buffers, 0);
    draw_and_present();
    // That frame was already shown; presenting again without a new acquire adds nothing.
    surface_->present();
    EXPECT_EQ(state_->presents, 1);

    // A width of 0 is raised to 1, both for the texture and for the resize the fake records.
    configure(0, 3);
    SurfaceTexture frame = surface_->current_texture();
    ASSERT_TRUE(frame.acquired());
    EXPECT_EQ(wgpuTextureGetWidth(frame.texture.get()), 1u);
    EXPECT_EQ(wgpuTextureGetHeight(frame.texture.get()), 3u);
    EXPECT_EQ(wgpuTextureGetFormat(frame.texture.get()), CopiedSurface::FORMAT);
    EXPECT_THAT(state_->resizes, ElementsAre(std::pair{8u, 4u}, std::pair{1u, 3u}));
}

}  // namespace
}  // namespace vantorell::renderer
