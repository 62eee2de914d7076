// Adapter, device and window surface set-up: the software adapter is found, Dawn's Null
// back end is refused, and bad windows end in NoGpu instead of a crash.

#include <optional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "visible_window_lock.h"
#include "gpu_harness.h"
#include "renderer/webgpu/device_objects.h"
#include "renderer/gpu_device.h"
#include "renderer/gpu_setup.h"
#include "renderer/webgpu/names.h"
#include "renderer/webgpu/requests.h"
#include "renderer/webgpu/strings.h"
#include "sdl_clock_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantorell::renderer {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using AdapterTest = testing::GpuTest;

TEST_F(AdapterTest, TheSoftwareVulkanAdapterIsFound) {
    EXPECT_TRUE(probe_adapter(gpu().instance).ok());
    const AdapterSummary summary = describe_adapter(gpu().adapter);
    EXPECT_EQ(gpu::backend_name(summary.backend), "Vulkan");
    EXPECT_EQ(gpu::adapter_type_name(summary.type), "CPU");
    EXPECT_FALSE(summary.name.empty());
    EXPECT_TRUE(wgpuAdapterHasFeature(gpu().adapter.get(), WGPUFeatureName_ImplicitDeviceSynchronization));
}

TEST_F(AdapterTest, TheNullBackEndCountsAsNoAdapter) {
    auto adapter = request_adapter(gpu().instance, nullptr, WGPUBackendType_Null);
    ASSERT_FALSE(adapter.ok());
    EXPECT_THAT(adapter.error(), HasSubstr("Null back end"));
}

// Every GPU test counts on this: a validation error is logged as an error as it happens.
TEST_F(AdapterTest, ValidationErrorsOfTheDeviceAreLogged) {
    WGPUBufferDescriptor descriptor{};
    descriptor.label = gpu::string_view("Invalid Buffer");
    descriptor.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_Vertex;  // map-read goes only with copy-dst
    descriptor.size = 16;
    const gpu::Buffer buffer = gpu::Buffer::adopt(wgpuDeviceCreateBuffer(gpu().device.get(), &descriptor));
    EXPECT_THAT(take_gpu_errors(), Contains(AllOf(StartsWith("vantorell_core::renderer::gpu: GPU error (Validation): "),
                                                  HasSubstr("Invalid Buffer"))));
}

// The device has the full default limits, not a reduced set: a texture 8192 wide is fine.
TEST_F(AdapterTest, TheDeviceTakesTexturesOfTheDefaultMaximumSide) {
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
    descriptor.size = WGPUExtent3D{8192, 1, 1};
    descriptor.format = WGPUTextureFormat_RGBA8Unorm;
    const gpu::Texture texture = gpu::Texture::adopt(wgpuDeviceCreateTexture(gpu().device.get(), &descriptor));
    EXPECT_EQ(wgpuTextureGetWidth(texture.get()), 8192u);
}

// In a child process, where no driver has been loaded yet.
TEST(AdapterProbeTest, WithoutAnyUsableDriverTheProbeFailsWithItsText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
            setenv("VK_DRIVER_FILES", "/nonexistent/icd.json", 1);
            auto instance = gpu::create_instance();
            if (!instance.ok()) std::exit(2);
            auto probed = probe_adapter(*instance);
            std::fprintf(stderr, "probe: %s\n", probed.ok() ? "found" : probed.error().c_str());
            std::exit(!probed.ok() && probed.error().rfind("Failed to find adapter: ", 0) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "probe: Failed to find adapter: ");
}

// Connecting to the test's X server now and then fails at once (EAGAIN) on a busy
// machine; a few tries tell a slow server from a missing one.
template <class Connect>
auto with_retries(Connect connect) {
    for (int attempt = 1;; ++attempt) {
        auto connected = connect();
        if (connected || attempt == 20) return connected;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Display* open_test_display() {
    return with_retries([] { return XOpenDisplay(nullptr); });
}

// A window of the test display; the test is skipped without one.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server to make windows on";
        capture_ = std::make_unique<log::LogCapture>();
    }
    std::vector<std::string> errors() const { return capture_->messages(log::Level::Error); }

    std::unique_ptr<log::LogCapture> capture_;
};

// What a host's window handle that names no window looks like from here.
class ForeignWindow final : public ClockWindow {
public:
    ForeignWindow(Display* display, unsigned long window) : display_(display), window_(window) {}
    Result<NativeWindowHandle> window_handle() const override { return NativeWindowHandle{window_}; }
    Result<NativeDisplayHandle> display_handle() const override { return NativeDisplayHandle{display_}; }
    WindowSize inner_size() const override { return {64, 48}; }
    double scale_factor() const override { return 1.0; }

private:
    Display* display_;
    unsigned long window_;
};

TEST_F(DisplayTest, AWindowHandleThatIsNotAWindowGivesNoGpu) {
    Display* display = open_test_display();
    ASSERT_NE(display, nullptr);
    {
        // An id this connection may use but never made a window with.
        auto window = std::make_shared<ForeignWindow>(display, XAllocID(display));
        PhaseTimer timer = PhaseTimer::create("Startup");
        auto setup = set_up_gpu(window, timer);
        ASSERT_FALSE(setup.ok());
        EXPECT_EQ(setup.error().kind, CreateError::Kind::NoGpu);
        EXPECT_THAT(setup.error().text(), StartsWith("Failed to create surface: "));
    }
    XCloseDisplay(display);
}

int quiet_x_error_handler(Display*, XErrorEvent*) { return 0; }

// The surface code catches X errors only while it looks at the window; afterwards the
// program's own handler is back in place.
TEST_F(DisplayTest, TheXErrorHandlerIsRestoredAfterLookingAtABadWindow) {
    Display* display = open_test_display();
    ASSERT_NE(display, nullptr);
    const XErrorHandler previous = XSetErrorHandler(quiet_x_error_handler);
    {
        auto instance = gpu::create_instance();
        ASSERT_TRUE(instance.ok());
        auto adapter = request_adapter(*instance, nullptr);
        ASSERT_TRUE(adapter.ok()) << adapter.error();
        auto surface = WindowSurface::create(*instance, std::make_shared<ForeignWindow>(display, XAllocID(display)));
        if (surface.ok()) {
            EXPECT_FALSE((*surface)->choose(*adapter).ok());
        }
    }
    EXPECT_EQ(XSetErrorHandler(previous), &quiet_x_error_handler);
    XCloseDisplay(display);
}

// The host's window goes away between making the surface and reading what it offers.
TEST_F(DisplayTest, ASurfaceWhoseWindowHasGoneOffersNothingAndGivesAnError) {
    Display* display = open_test_display();
    ASSERT_NE(display, nullptr);
    const Window x_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0, 0, 0);
    XSync(display, False);
    {
        auto instance = gpu::create_instance();
        ASSERT_TRUE(instance.ok());
        auto adapter = request_adapter(*instance, nullptr);
        ASSERT_TRUE(adapter.ok()) << adapter.error();
        auto surface = WindowSurface::create(*instance, std::make_shared<ForeignWindow>(display, x_window));
        ASSERT_TRUE(surface.ok()) << surface.error();
        XDestroyWindow(display, x_window);
        XSync(display, False);
        auto choice = (*surface)->choose(*adapter);
        EXPECT_FALSE(choice.ok());
    }
    XCloseDisplay(display);
}

// The host may destroy the window first (a preview's parent closing): a last frame and
// letting go of the configured surface must not end the process through Xlib's handler.
TEST_F(DisplayTest, AConfiguredSurfaceWhoseWindowWentAwayPresentsAndGoesQuietly) {
    Display* display = open_test_display();
    ASSERT_NE(display, nullptr);
    const Window x_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
    XSync(display, False);
    {
        PhaseTimer timer = PhaseTimer::create("Startup");
        auto setup = set_up_gpu(std::make_shared<ForeignWindow>(display, x_window), timer);
        ASSERT_TRUE(setup.ok()) << setup.error().text();
        SurfaceTexture frame = setup->surface->current_texture();
        ASSERT_TRUE(frame.texture) << "status " << frame.status;
        frame.texture = nullptr;
        XDestroyWindow(display, x_window);
        XSync(display, False);
        // A frame that races the host's close.
        SurfaceTexture late = setup->surface->current_texture();
        if (late.texture) setup->surface->present();
    }
    XCloseDisplay(display);
}

class SdlWindowTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped()) return;
        lock_.emplace();
        // X11 only: another video driver would give a window without X11 handles.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_TRUE(with_retries([] { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; })) << SDL_GetError();
        // Hidden: tests run in parallel on one display, and a window of another test on top
        // would hide what this one presents.
        SDL_Window* window = SDL_CreateWindow("Vantorell", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        window_ = std::make_shared<SdlClockWindow>(window);
    }

    // Shows the window and waits until the server has mapped it: what is presented before
    // that is lost.
    void show_window() const {
        SDL_ShowWindow(window_->sdl_window());
        auto* display = static_cast<Display*>(window_->display_handle()->x11_display);
        const Window x_window = window_->window_handle()->x11_window;
        XWindowAttributes attributes{};
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (XGetWindowAttributes(display, x_window, &attributes) != 0 && attributes.map_state == IsViewable) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void TearDown() override {
        if (!window_) return;
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::optional<::vantorell::testing::VisibleWindowLock> lock_;
    std::shared_ptr<SdlClockWindow> window_;
};

TEST_F(SdlWindowTest, TheWindowGivesItsX11HandlesAndSizeOnItsOwnThreadOnly) {
    EXPECT_TRUE(window_->window_handle().ok());
    EXPECT_NE(window_->window_handle()->x11_window, 0u);
    EXPECT_NE(window_->display_handle()->x11_display, nullptr);
    EXPECT_EQ(window_->inner_size(), (WindowSize{64, 48}));
    EXPECT_DOUBLE_EQ(window_->scale_factor(), 1.0);
    std::string elsewhere;
    std::thread([&] {
        auto handle = window_->window_handle();
        elsewhere = handle.ok() ? "available" : handle.error();
    }).join();
    EXPECT_EQ(elsewhere, "the window handle is only available on the thread that created the window");
}

TEST_F(SdlWindowTest, SetUpOffTheWindowsThreadFindsNoSurface) {
    std::optional<CreateError> error;
    std::thread([&] {
        PhaseTimer timer = PhaseTimer::create("Startup");
        auto setup = set_up_gpu(window_, timer);
        if (!setup.ok()) error = setup.error();
    }).join();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, CreateError::Kind::NoGpu);
    EXPECT_EQ(error->text(),
              "Failed to create surface: the window handle is only available on the thread that created the window");
}

// Reads one pixel of the window as the X server has it.
std::optional<std::array<int, 3>> window_pixel(const ClockWindow& window, int x, int y) {
    auto* display = static_cast<Display*>(window.display_handle()->x11_display);
    XImage* image = XGetImage(display, window.window_handle()->x11_window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return std::array<int, 3>{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                              static_cast<int>(pixel & 0xff)};
}

// Draws one frame of a single colour (64, 128, 191) and presents it; waits for the queue.
void clear_and_present(const GpuSetup& setup) {
    SurfaceTexture frame = setup.surface->current_texture();
    ASSERT_TRUE(frame.texture) << "status " << frame.status;
    EXPECT_EQ(wgpuTextureGetWidth(frame.texture.get()), 64u);
    gpu::TextureView view = gpu::TextureView::adopt(wgpuTextureCreateView(frame.texture.get(), nullptr));
    gpu::CommandEncoder encoder =
        gpu::CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(setup.device.get(), nullptr));
    gpu::RenderPassEncoder pass = gpu::begin_color_pass(encoder, view.get(), WGPUColor{0.25, 0.5, 0.75, 1.0});
    wgpuRenderPassEncoderEnd(pass.get());
    gpu::CommandBuffer commands = gpu::CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    const WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(setup.queue.get(), 1, &raw);
    setup.surface->present();
    ASSERT_TRUE(gpu::wait_for_queue(setup.instance, setup.queue).ok());
}

// A non-sRGB surface shows the clear colour's bytes as they are.
void expect_the_window_shows_the_clear_colour(const ClockWindow& window) {
    std::optional<std::array<int, 3>> pixel;
    for (int attempt = 0; attempt < 50; ++attempt) {
        pixel = window_pixel(window, 10, 10);
        if (pixel && (*pixel)[2] > 150) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(pixel.has_value());
    EXPECT_NEAR((*pixel)[0], 64, 1);
    EXPECT_NEAR((*pixel)[1], 128, 1);
    EXPECT_NEAR((*pixel)[2], 191, 1);
}

TEST_F(SdlWindowTest, SetUpConfiguresTheSurfaceWhichClearsAndPresents) {
    show_window();
    PhaseTimer timer = PhaseTimer::create("Startup");
    auto setup = set_up_gpu(window_, timer);
    ASSERT_TRUE(setup.ok()) << setup.error().text();

    EXPECT_THAT(capture_->messages(log::Level::Info), Contains(StartsWith("GPU adapter: ")));
    EXPECT_THAT(capture_->messages(log::Level::Info),
                Contains(StartsWith("Startup: WebGPU initialisation took ")));
    EXPECT_THAT(capture_->messages(log::Level::Info),
                Contains(StartsWith("Startup: pipeline creation took ")));
    EXPECT_THAT(capture_->messages(log::Level::Debug), Contains("Creating render pipeline..."));
    EXPECT_THAT(capture_->messages(log::Level::Info),
                Not(Contains(StartsWith("Frames are copied"))));
    EXPECT_FALSE(gpu::is_srgb(setup->config.format))
        << gpu::texture_format_name(setup->config.format);
    EXPECT_EQ(setup->config.width, 64u);
    EXPECT_EQ(setup->config.height, 48u);
    ASSERT_TRUE(setup->pipelines);

    clear_and_present(*setup);
    expect_the_window_shows_the_clear_colour(*window_);

    // The owners of the device may go first: the surface keeps its device until it goes.
    GpuSetup parts = std::move(*setup);
    parts.pipelines.reset();
    parts.queue = nullptr;
    parts.device = nullptr;
    parts.adapter = nullptr;
    parts.surface.reset();
    EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
}

// The first 32-bit TrueColor visual of the display, if it offers one.
std::optional<unsigned long> visual_of_depth_32(Display* display) {
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    wanted.depth = 32;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* list = XGetVisualInfo(
        display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    std::optional<unsigned long> id;
    if (list != nullptr && count > 0) id = list[0].visualid;
    if (list != nullptr) XFree(list);
    return id;
}

// A window of a 32-bit visual, as the program makes on displays of depth 16 and 30: Mesa's
// drivers cannot present to it opaque, so its frames are drawn offscreen and copied into it.
TEST_F(SdlWindowTest, AWindowWhoseSurfaceCannotBeOpaqueHasItsFramesCopiedIntoIt) {
    auto* display = static_cast<Display*>(window_->display_handle()->x11_display);
    const std::optional<unsigned long> visual = visual_of_depth_32(display);
    if (!visual) GTEST_SKIP() << "the display offers no 32-bit visual";
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(*visual).c_str());
    SDL_Window* made = SDL_CreateWindow("Vantorell", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
    ASSERT_NE(made, nullptr) << SDL_GetError();
    window_ = std::make_shared<SdlClockWindow>(made);
    show_window();

    PhaseTimer timer = PhaseTimer::create("Startup");
    auto setup = set_up_gpu(window_, timer);
    ASSERT_TRUE(setup.ok()) << setup.error().text();
    EXPECT_THAT(capture_->messages(log::Level::Info),
                Contains("Frames are copied into the window, its own surface cannot be used: "
                         "the surface cannot be opaque"));
    EXPECT_EQ(setup->config.format, WGPUTextureFormat_BGRA8Unorm);
    EXPECT_EQ(setup->config.alpha_mode, WGPUCompositeAlphaMode_Opaque);
    clear_and_present(*setup);
    expect_the_window_shows_the_clear_colour(*window_);
    EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
}

}  // namespace
}  // namespace vantorell::renderer
