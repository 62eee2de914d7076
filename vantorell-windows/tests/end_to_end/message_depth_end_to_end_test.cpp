// The real program's message screen on displays of 16 and 30 bits per pixel, as some virtual
// machines and remote desktops run: the picture still reaches the screen.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "program_run.h"
#include "temp_folder.h"
#include "x_display.h"
#include "x_server.h"

namespace vantorell::end_to_end {
namespace {

using namespace std::chrono_literals;

bool black(Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; }
// The title's #e0e0e0 and the lines' #a0a0a0, as 5 and 6 bits per channel keep them.
bool grey_of_at_least(Pixel p, int least) {
    return p.r >= least && p.g >= least && p.b >= least && std::abs(p.r - p.g) < 12 &&
           std::abs(p.g - p.b) < 12;
}

// How many pixels of rows [top, bottom) pass.
template <class Test>
int count(const Screenshot& shot, int top, int bottom, Test test) {
    int passing = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < shot.width(); ++x) passing += test(shot.at(x, y)) ? 1 : 0;
    }
    return passing;
}

class MessageScreen : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace("vantorell-message");
        root_ = folder_->path();
        std::filesystem::create_directory(root_ / "config");
    }
    void TearDown() override {
        folder_.reset();
    }

    std::filesystem::path log_path() const { return root_ / "log"; }
    std::string log() const {
        return read_file(log_path()) + "\nstandard error:\n" + read_file(root_ / "stderr");
    }

    std::optional<TempFolder> folder_;
    std::filesystem::path root_;
};

// At depth 30 the window is made with a 32-bit visual the display offers: SDL has no pixel
// format for the default one, and the run used to end at once, showing nothing.
TEST_F(MessageScreen, ShowsOnDisplaysOfDepth16And30) {
    for (const char* depth : {"16", "30"}) {
        SCOPED_TRACE(std::string("depth ") + depth);
        const auto server = XServer::start(std::string("800x600x") + depth);
        ASSERT_TRUE(server) << "Xvfb cannot start";
        std::optional<XDisplay> display = XDisplay::open(server->display().c_str());
        ASSERT_TRUE(display.has_value());
        std::filesystem::remove(log_path());
        // No Vulkan driver: the message screen instead of the clock.
        ProgramRun run({"/s"}, {{"DISPLAY", server->display()},
                                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                {"VANTORELL_LOG_FILE", log_path().string()},
                                {"VANTORELL_LOG", "warn,vantorell_core::view=info"},
                                {"VANTORELL_LOG_STYLE", "never"},
                                {"VK_ICD_FILENAMES", "/nonexistent/icd.json"},
                                {"VK_DRIVER_FILES", "/nonexistent/icd.json"}},
                       root_ / "stderr");
        ASSERT_TRUE(run.wait_for_text(log_path(), "First frame rendered", 30s)) << log();
        // The first frame may come before the window is mapped; the next tick draws again.
        std::this_thread::sleep_for(1500ms);
        const Screenshot shot = display->screenshot();
        run.send(SIGTERM);
        EXPECT_EQ(run.wait(30s), 0);

        EXPECT_NE(log().find("No GPU, showing a message instead of the clock: "),
                  std::string::npos)
            << log();
        EXPECT_EQ(log().find("Could not show the message"), std::string::npos) << log();
        // 800 x 600: the logo fills (340, 180) to (460, 300), the title's baseline is at 342,
        // the lines' at 377 and 397; black everywhere else.
        EXPECT_EQ(count(shot, 0, 175, black), 800 * 175);
        EXPECT_FALSE(black(shot.at(400, 240))) << "the logo";
        EXPECT_GT(count(shot, 328, 344, [](Pixel p) { return grey_of_at_least(p, 200); }), 100)
            << "the title";
        EXPECT_GT(count(shot, 366, 400, [](Pixel p) { return grey_of_at_least(p, 130); }), 100)
            << "the lines";
        EXPECT_EQ(count(shot, 405, 600, black), 800 * 195);
        display.reset();  // before its server
    }
}

}  // namespace
}  // namespace vantorell::end_to_end
