// The real program showing the clock: the picture, the overrides and stored settings that
// change it, the guide's example faces, the inputs that end it, the preview inside a host's
// window, a window destroyed by another client, an end while a worker is inside the GPU, the
// message screen without a GPU, a look that changes every second and the clock files it
// cannot show.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "face_probe.h"
#include "program_run.h"
#include "temp_folder.h"
#include "x_display.h"
#include "x_server.h"

namespace vantorell::end_to_end {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFirstFrame = "First frame rendered";

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto display = XDisplay::open()) display_.emplace(std::move(*display));
        if (!display_) GTEST_SKIP() << "no X display";
        folder_.emplace("vantorell-clock");
        root_ = folder_->path();
        std::filesystem::create_directory(root_ / "config");
    }
    void TearDown() override {
        run_.reset();
        folder_.reset();
    }

    ProgramRun& start(const std::vector<std::string>& arguments, EnvChanges env = {}) {
        EnvChanges all = {{"XDG_CONFIG_HOME", (root_ / "config").string()},
                          {"VANTORELL_LOG_FILE", log_path().string()},
                          {"VANTORELL_LOG", "error,vantorell_core::view=info,"
                                            "vantorell_core::app=info"},
                          {"VANTORELL_LOG_STYLE", "never"},
                          {"TZ", "UTC"},
                          {"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.json"}};
        all.insert(all.end(), env.begin(), env.end());
        std::filesystem::remove(log_path());
        run_ = std::make_unique<ProgramRun>(arguments, all, root_ / "stderr");
        return *run_;
    }
    // Starts the clock at a pinned time of day that runs on from there.
    ProgramRun& start_at(const char* time, const std::vector<std::string>& arguments,
                         EnvChanges env = {}) {
        EnvChanges pinned = {{"FAKETIME", std::string("@2026-01-01 ") + time},
                             {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                             {"LD_PRELOAD", kFaketimeLibrary}};
        pinned.insert(pinned.end(), env.begin(), env.end());
        return start(arguments, pinned);
    }
    bool wait_for_clock() {
        if (!run_->wait_for_text(log_path(), kFirstFrame, 60s)) return false;
        // The first frame stretches a small preview background; the full-size one follows.
        std::this_thread::sleep_for(1500ms);
        return true;
    }
    std::filesystem::path log_path() const { return root_ / "log"; }
    std::string log() const {
        return read_file(log_path()) + "\nstandard error:\n" + read_file(root_ / "stderr");
    }

    static bool x_tool(const std::string& command) {
        return std::system(("timeout 20 " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

    // Looks at the window again after each drawing on the display, until it has this size and
    // `faults` finds nothing wrong with what it shows, or 30 s have passed; what was wrong last.
    using Faults = std::vector<std::string>;
    static Faults shown_in(XDisplay& display, Window window, int width, int height,
                           const std::function<Faults(const Screenshot&)>& faults) {
        display.watch_drawing();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        Faults found;
        do {
            const Screenshot shot = display.screenshot(window);
            found = faults(shot);
            if (shot.width() != width || shot.height() != height) {
                found.insert(found.begin(), "the window is " + std::to_string(shot.width()) +
                                                "x" + std::to_string(shot.height()));
            }
            if (found.empty()) break;
        } while (display.wait_for_drawing(deadline));
        return found;
    }
    // The same for the clock at 10:08, whole and centred.
    static Faults clock_shown_in(XDisplay& display, Window window, int width, int height) {
        return shown_in(display, window, width, height, clock_faults_at_10_08);
    }

    static constexpr const char* kFaketimeLibrary =
        "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

    std::optional<XDisplay> display_;
    std::optional<TempFolder> folder_;
    std::filesystem::path root_;
    std::unique_ptr<ProgramRun> run_;
};

TEST_F(Clock, BuiltInFaceShowsThePinnedTimeWithTheCursorHidden) {
    // 10:08:30: the hour hand at 304 degrees, the minute hand at 51.
    ProgramRun& run = start_at("10:08:30", {"/s", "--seconds", "false"});
    ASSERT_TRUE(wait_for_clock()) << log();
    EXPECT_EQ(clock_faults_at_10_08(display_->screenshot()), std::vector<std::string>{});
    EXPECT_TRUE(display_->cursor_is_hidden());
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
}

TEST_F(Clock, OverridesAndStoredSettingsChangeThePicture) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string stored;  // the key file's values, if any
        Polar probe;
        double size_percent;
        bool (*expected)(Pixel);
    };
    auto green = +[](Pixel p) { return p.g > 150 && p.r < 120 && p.b < 120; };
    auto grey20 = +[](Pixel p) { return p.r == 0x20 && p.g == 0x20 && p.b == 0x20; };
    const std::vector<Case> cases = {
        {"size 50: the ring moves in", {"/s", "--size", "50"}, "", {90, 158}, 50, reddish},
        {"size 50: nothing where the ring was", {"/s", "--size", "50"}, "", {90, 158}, 90, dark},
        {"no ring", {"/s", "--ring", "false"}, "", {90, 158}, 90, dark},
        {"green ring", {"/s", "--color1", "#00ff00"}, "", {90, 158}, 90, green},
        {"stored size 50", {"/s"}, "value \"size\" 4 32000000\n", {90, 158}, 50, reddish},
        {"override over stored", {"/s", "--size", "90"}, "value \"size\" 4 32000000\n",
         {90, 158}, 90, reddish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::path file = root_ / "config" / "vantorell" / "registry" /
                                     "Software.key" / "Vantorell.key" / "Brimcove.key" / "values";
        std::filesystem::remove(file);
        if (!c.stored.empty()) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << "vantorell-registry-key 1\n" << c.stored;
        }
        ProgramRun& run = start(c.arguments);
        ASSERT_TRUE(wait_for_clock()) << log();
        EXPECT_TRUE(c.expected(at(display_->screenshot(), c.probe, c.size_percent)));
        run.send(SIGTERM);
        EXPECT_EQ(run.wait(30s), 0);
    }
    ProgramRun& run = start({"/s", "--backgroundcolor", "#202020"});
    ASSERT_TRUE(wait_for_clock()) << log();
    EXPECT_TRUE(grey20(display_->screenshot().at(5, 5)));
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
}

// A point of a face's drawing on the screen: the drawing, `width` by `height` units, is fitted
// into the clock box of 90 % of the screen and centred.
Pixel at_unit(const Screenshot& shot, double width, double height, double x, double y) {
    const double scale = std::min(std::round(shot.width() * 0.9) / width,
                                  std::round(shot.height() * 0.9) / height);
    return shot.at(static_cast<int>(std::lround(shot.width() / 2.0 + (x - width / 2) * scale)),
                   static_cast<int>(std::lround(shot.height() / 2.0 + (y - height / 2) * scale)));
}

// How many of the points of a rectangle of the drawing, a unit apart, pass the test.
int count_in(const Screenshot& shot, double width, double height, double left, double top,
             double right, double bottom, bool (*test)(Pixel)) {
    int found = 0;
    for (double y = top; y <= bottom; y += 1)
        for (double x = left; x <= right; x += 1) found += test(at_unit(shot, width, height, x, y));
    return found;
}

bool light(Pixel p) { return p.r > 180 && p.g > 180 && p.b > 180; }
bool greenish(Pixel p) { return p.g > 150 && p.r < 120 && p.b < 120; }
// Darker than any part of the analog dial: its seconds window.
bool near_black(Pixel p) { return p.r < 14 && p.g < 18 && p.b < 22; }

TEST_F(Clock, GuideExampleFacesShowTheTimeWithoutAWarning) {
    const std::string examples = std::string(VANTORELL_DOCS_DIR) + "/examples/";
    // The analog face is 360 units square like the built-in one, its dial's centre in the
    // middle; the digital one 420 by 160, each digit a cell of 40 by 72 units.
    constexpr double kDial = 360;
    const auto seconds_window = [&](const Screenshot& shot, bool (*test)(Pixel)) {
        return count_in(shot, kDial, kDial, 149, 250, 211, 292, test);
    };
    struct Case {
        const char* label;
        std::string face;
        std::vector<std::string> settings;
        std::function<void(const Screenshot&)> check;
    };
    // Whether the seconds still read 3x when the screen was read: a slow start (a sanitized
    // build under load) may have gone past them.
    bool thirties = true;
    const std::vector<Case> cases = {
        {"analog", "analog.svg", {},
         [&](const Screenshot& shot) {
             // 10:08:3x: the hour hand at 304 degrees, the minute hand at 51.
             for (double units : {50.0, 75.0}) EXPECT_TRUE(light(at(shot, {304, units})));
             for (double units : {90.0, 120.0}) EXPECT_TRUE(light(at(shot, {51, units})));
             for (double degrees : {0.0, 100.0, 150.0, 230.0})
                 EXPECT_FALSE(light(at(shot, {degrees, 60}))) << "no hand at " << degrees;
             EXPECT_TRUE(reddish(at(shot, {90, 134}))) << "the accent ring";
             // The seconds' two digits, 3 and another, light in the window at six o'clock.
             EXPECT_GT(seconds_window(shot, near_black), 100);
             EXPECT_GT(count_in(shot, kDial, kDial, 164, 258, 176, 282, light), 10);
             EXPECT_GT(count_in(shot, kDial, kDial, 184, 258, 196, 282, light), 10);
         }},
        {"analog, other colour, no seconds", "analog.svg",
         {"--color1", "#00ff00", "--seconds", "false"},
         [&](const Screenshot& shot) {
             EXPECT_TRUE(greenish(at(shot, {90, 134}))) << "the accent ring, tinted";
             EXPECT_EQ(seconds_window(shot, light), 0) << "no digits";
             EXPECT_EQ(seconds_window(shot, near_black), 0) << "no window";
         }},
        {"digital", "digital.svg", {},
         [&](const Screenshot& shot) {
             const auto segment = [&](double cell, double x, double y) {
                 return at_unit(shot, 420, 160, cell + x, 44 + y);
             };
             // 10:08:3x. Segments: a top, b and c right, f left, g middle.
             EXPECT_TRUE(reddish(segment(45, 36, 20))) << "1: b";
             EXPECT_TRUE(dark(segment(45, 20, 4))) << "1: a off";
             EXPECT_TRUE(reddish(segment(95, 20, 4))) << "0: a";
             EXPECT_TRUE(dark(segment(95, 20, 36))) << "0: g off";
             EXPECT_TRUE(reddish(segment(165, 20, 4))) << "0: a";
             EXPECT_TRUE(reddish(segment(215, 20, 36))) << "8: g";
             EXPECT_TRUE(reddish(segment(285, 20, 36))) << "3: g";
             if (thirties) {
                 EXPECT_TRUE(dark(segment(285, 4, 20))) << "3: f off";
             }
             EXPECT_TRUE(reddish(at_unit(shot, 420, 160, 150, 61))) << "the colon";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = {examples + c.face};
        arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
        const auto started = std::chrono::steady_clock::now();
        ProgramRun& run = start_at("10:08:30", arguments,
                                   {{"VANTORELL_LOG", "warn,vantorell_core::view=info"}});
        ASSERT_TRUE(wait_for_clock()) << log();
        const Screenshot shot = display_->screenshot();
        thirties = std::chrono::steady_clock::now() - started < 9s;
        c.check(shot);
        run.send(SIGTERM);
        EXPECT_EQ(run.wait(30s), 0);
        const std::string written = read_file(log_path());
        EXPECT_EQ(written.find(" WARN "), std::string::npos) << written;
        EXPECT_EQ(written.find(" ERROR "), std::string::npos) << written;
        EXPECT_EQ(read_file(root_ / "stderr"), "");
    }
}

TEST_F(Clock, InputEndsTheScreensaver) {
    struct Case {
        const char* label;
        std::vector<std::string> actions;  // xdotool commands, each after the one before
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"key", {"key a"}, "key pressed"},
        {"click", {"click 1"}, "mouse or touch input"},
        {"wheel", {"click 4"}, "mouse or touch input"},
        {"pointer moved over 10 pixels",
         {"mousemove_relative 1 0", "mousemove_relative 7 0", "mousemove_relative 0 8"},
         "mouse moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgramRun& run = start({"/s"});
        ASSERT_TRUE(run.wait_for_text(log_path(), kFirstFrame, 60s)) << log();
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            ASSERT_TRUE(x_tool("xdotool " + c.actions[i]));
            if (i + 1 < c.actions.size()) {
                // Not yet: the pointer stays within 10 pixels of where it was first seen.
                EXPECT_EQ(run.wait(400ms), std::nullopt) << c.actions[i];
            }
        }
        EXPECT_EQ(run.wait(30s), 0);
        EXPECT_NE(log().find("Exiting: " + c.reason), std::string::npos) << log();
    }
}

TEST_F(Clock, PreviewLivesInTheHostsWindowAndEndsWithIt) {
    Window host = display_->create_host(320, 200);
    ProgramRun& run = start({"/p", std::to_string(host)});
    std::optional<Window> child = display_->wait_for_mapped_child(host, 60s);
    ASSERT_TRUE(child) << log();
    EXPECT_EQ(display_->size_of(*child), (std::pair{320, 200}));
    ASSERT_TRUE(run.wait_for_text(log_path(), kFirstFrame, 60s)) << log();
    ASSERT_TRUE(x_tool("xdotool mousemove 10 10 mousemove 300 190 click 1 key a"));
    EXPECT_EQ(run.wait(500ms), std::nullopt) << "input never ends a preview";
    display_->destroy(host);
    EXPECT_EQ(run.wait(30s), 0);
}

// A host that resizes its window (a settings window that the user resizes, a host that
// follows a new screen size): the clock follows it, grown and shrunk while it loads and while
// it shows, and is whole and centred in the host's window at each size.
TEST_F(Clock, APreviewFollowsItsHostsSize) {
    const Window host = display_->create_host(400, 300);
    ProgramRun& run = start_at("10:08:30", {"/p", std::to_string(host), "--seconds", "false"});
    ASSERT_TRUE(display_->wait_for_mapped_child(host, 60s)) << log();
    display_->resize(host, 800, 600);
    display_->resize(host, 240, 180);
    const bool while_loading = read_file(log_path()).find(kFirstFrame) == std::string::npos;
    ASSERT_TRUE(wait_for_clock()) << log();
    EXPECT_TRUE(while_loading) << "the first frame came before the host's window changed";
    const std::pair<int, int> sizes[] = {{240, 180}, {800, 600}, {320, 240}, {1000, 640}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        display_->resize(host, width, height);
        EXPECT_EQ(clock_shown_in(*display_, host, width, height), std::vector<std::string>{});
    }
    display_->destroy(host);
    EXPECT_EQ(run.wait(30s), 0);
}

// Without a GPU the message screen shows in the preview, and is laid out again for each new
// size of the host: its logo stands centred above the middle of the host's window.
TEST_F(Clock, TheMessageScreenInAPreviewFollowsItsHostsSize) {
    const Window host = display_->create_host(400, 300);
    ProgramRun& run = start({"/p", std::to_string(host)},
                            {{"VK_ICD_FILENAMES", "/nonexistent/icd.json"},
                             {"VK_DRIVER_FILES", "/nonexistent/icd.json"}});
    ASSERT_TRUE(run.wait_for_text(log_path(), kFirstFrame, 60s)) << log();
    const auto logo_centred = [](const Screenshot& shot) {
        // The logo, a fifth of the shorter side, has its bottom edge on the middle line.
        const int side = std::min(shot.width(), shot.height()) / 5;
        Faults faults;
        if (dark(shot.at(shot.width() / 2, shot.height() / 2 - side / 2))) {
            faults.push_back("no logo");
        }
        for (const auto& [x, y] :
             {std::pair{5, 5}, std::pair{shot.width() / 4, shot.height() / 4}}) {
            if (!dark(shot.at(x, y))) {
                faults.push_back("lit at " + std::to_string(x) + ", " + std::to_string(y));
            }
        }
        return faults;
    };
    EXPECT_EQ(shown_in(*display_, host, 400, 300, logo_centred), Faults{});
    display_->resize(host, 800, 600);
    EXPECT_EQ(shown_in(*display_, host, 800, 600, logo_centred), Faults{});
    display_->destroy(host);
    EXPECT_EQ(run.wait(30s), 0);
    EXPECT_NE(read_file(log_path()).find("No GPU, showing a message instead of the clock: "),
              std::string::npos);
}

// Displays of depth 16 and 30, as some virtual machines and remote desktops run, offer no
// visual of their own depth that the GPU draws into: the clock's windows are made with a
// 32-bit one that they offer, and the clock shows, full screen and in a preview. At depth 24
// the windows keep the visuals they always had, of the display's own depth.
TEST_F(Clock, ShowsOnDisplaysOfDepth16And30AsAtDepth24) {
    for (const int depth : {16, 30, 24}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const auto server = XServer::start("800x600x" + std::to_string(depth));
        ASSERT_TRUE(server);
        std::optional<XDisplay> display = XDisplay::open(server->display().c_str());
        ASSERT_TRUE(display);
        const EnvChanges on_server = {{"DISPLAY", server->display()}};
        const int window_depth = depth == 24 ? 24 : 32;

        ProgramRun& screen = start_at("10:08:30", {"/s", "--seconds", "false"}, on_server);
        const std::optional<Window> window = display->wait_for_window_made("Vantorell", 60s);
        ASSERT_TRUE(window) << log();
        EXPECT_EQ(display->depth_of(*window), window_depth);
        EXPECT_EQ(clock_shown_in(*display, display->root(), 800, 600), std::vector<std::string>{})
            << log();
        screen.send(SIGTERM);
        EXPECT_EQ(screen.wait(30s), 0);
        EXPECT_EQ(read_file(log_path()).find("No GPU"), std::string::npos) << log();

        const Window host = display->create_host(400, 300);
        ProgramRun& preview =
            start_at("10:08:30", {"/p", std::to_string(host), "--seconds", "false"}, on_server);
        const std::optional<Window> child = display->wait_for_mapped_child(host, 60s);
        ASSERT_TRUE(child) << log();
        EXPECT_EQ(display->depth_of(*child), window_depth);
        if (depth == 24) {
            EXPECT_EQ(display->visual_of(*child), display->visual_of(host));
        }
        EXPECT_EQ(clock_shown_in(*display, host, 400, 300), std::vector<std::string>{}) << log();
        display->destroy(host);
        EXPECT_EQ(preview.wait(30s), 0);
        // The display's connection goes before its server.
        display.reset();
    }
}

// A display that offers no 24- or 32-bit TrueColor visual (depth 8) keeps its default one,
// which neither the GPU nor the message screen draws into: the run ends at once.
TEST_F(Clock, OnADisplayOfDepth8TheRunEndsAtOnce) {
    const auto server = XServer::start("800x600x8");
    ASSERT_TRUE(server);
    ProgramRun& run = start({"/s"}, {{"DISPLAY", server->display()}});
    EXPECT_EQ(run.wait(60s), 0);
    const std::string written = read_file(log_path());
    EXPECT_NE(written.find("No GPU, showing a message instead of the clock: Failed to create "
                           "surface: the surface offers no texture format"),
              std::string::npos)
        << log();
    EXPECT_NE(written.find("Renderer creation failed: Failed to create the drawing surface: "
                           "Unknown window pixel format"),
              std::string::npos)
        << log();
}

// Another client may destroy the clock's window, before it is shown (SDL would then wait for
// its mapping without end) or while the clock shows: the run ends, as it does when a
// preview's host window goes. A client killed by the server (xkill) loses its connection:
// the run ends at once with status 1, saying so in the log rather than in Xlib's words.
TEST_F(Clock, AWindowDestroyedOrKilledByAnotherClientEndsTheRun) {
    struct Case {
        const char* label;
        bool shown;
        bool kill_client;
        int status;
        std::string in_log;
    };
    const std::vector<Case> cases = {
        {"destroyed before it is shown", false, false, 0, "Window closed"},
        {"destroyed while the clock shows", true, false, 0, "Window closed"},
        {"its client killed", true, true, 1, "The connection to the X server was lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgramRun& run = start({"/s"});
        if (c.shown) {
            ASSERT_TRUE(run.wait_for_text(log_path(), kFirstFrame, 60s)) << log();
        }
        const std::optional<Window> window = display_->wait_for_window_made("Vantorell", 60s);
        ASSERT_TRUE(window) << log();
        if (c.kill_client) {
            ASSERT_TRUE(x_tool("xdotool windowkill " + std::to_string(*window)));
        } else {
            display_->destroy(*window);
        }
        EXPECT_EQ(run.wait(30s), c.status) << log();
        EXPECT_NE(read_file(log_path()).find(c.in_log), std::string::npos) << log();
        if (c.kill_client) {
            EXPECT_EQ(read_file(root_ / "stderr"), "");
        }
    }
}

// However a run ends, a worker may still be inside a GPU step, and what it submits can reach
// the X connection under the window's surface: that connection must stay open until the
// process has ended. A preloaded library holds the start-up worker's first submission until
// the connection closes, and says on standard error when it holds it and when the
// connection is closed under it.
TEST_F(Clock, ARunEndedWhileAWorkerIsInsideAGpuStepEndsCleanly) {
    enum class End { Signal, Key, HostGone };
    struct Case {
        const char* label;
        End end;
        std::string in_log;
    };
    const std::vector<Case> cases = {
        {"SIGTERM", End::Signal, "Window closed"},
        {"a key", End::Key, "Exiting: key pressed"},
        {"the preview's host window destroyed", End::HostGone, "Window closed"},
    };
    const std::string held = "held-gpu-step: a worker is held inside a GPU step\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = {"/s"};
        std::optional<Window> host;
        if (c.end == End::HostGone) {
            host = display_->create_host(320, 200);
            arguments = {"/p", std::to_string(*host)};
        }
        ProgramRun& run = start(arguments, {{"LD_PRELOAD", VANTORELL_HELD_GPU_STEP_LIBRARY}});
        ASSERT_TRUE(run.wait_for_text(root_ / "stderr", held, 60s)) << log();
        switch (c.end) {
            case End::Signal:
                run.send(SIGTERM);
                break;
            case End::Key:
                // The window is shown with the first (loading) frame: a key sent before it
                // reaches no window.
                ASSERT_TRUE(run.wait_for_text(log_path(), kFirstFrame, 60s)) << log();
                ASSERT_TRUE(display_->wait_for_window("Vantorell", 30s)) << log();
                ASSERT_TRUE(x_tool("xdotool key a"));
                break;
            case End::HostGone:
                display_->destroy(*host);
                break;
        }
        EXPECT_EQ(run.wait(30s), 0) << log();
        EXPECT_EQ(read_file(root_ / "stderr"), held) << "nothing else on standard error";
        EXPECT_NE(read_file(log_path()).find(c.in_log), std::string::npos) << log();
    }
}

TEST_F(Clock, WithoutAGpuTheMessageScreenShows) {
    ProgramRun& run = start({"/s"}, {{"VK_ICD_FILENAMES", "/nonexistent/icd.json"},
                                     {"VK_DRIVER_FILES", "/nonexistent/icd.json"}});
    ASSERT_TRUE(run.wait_for_text(log_path(), "No GPU, showing a message instead of the clock: ",
                              60s))
        << log();
    EXPECT_EQ(run.wait(1s), std::nullopt);
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
}

// The SVG library refuses a tag of 10 MB and elements more than 256 levels deep: the face
// is refused at load, before anything of it is drawn.
TEST_F(Clock, FacesBeyondTheSvgLibrarysLimitsAreRefusedAtLoad) {
    const std::string open = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
    std::string deep = open;
    for (int level = 1; level < 257; ++level) deep += "<g>";
    deep += "<rect width='10' height='10'/>";
    for (int level = 1; level < 257; ++level) deep += "</g>";
    struct Case {
        const char* limit;
        std::string face;
        const char* reason;  // the library's, after its "XML parse error"
    };
    const std::vector<Case> cases = {
        {"an embedded image of 10 MB",
         open + "<image width='10' height='10' href='data:image/png;base64," +
             std::string(10'000'000, 'A') + "'/></svg>",
         ""},
        {"nesting 257 levels deep", deep + "</svg>", "Excessive depth in document: 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::filesystem::path file = root_ / "face.svg";
        std::ofstream(file, std::ios::binary) << c.face;
        ProgramRun& run = start({file.string()});
        EXPECT_EQ(run.wait(60s), 0);
        const std::string written = read_file(log_path());
        const std::size_t refused =
            written.find("Renderer creation failed: Failed to load SVG: XML parse error");
        EXPECT_NE(refused, std::string::npos) << log();
        EXPECT_NE(written.find(c.reason, refused), std::string::npos) << log();
        EXPECT_EQ(written.find(kFirstFrame), std::string::npos) << log();
    }
}

// Where the pixels that `is` picks lie within `region` of the screen; width 0 when none do.
Area found_in(const Screenshot& shot, Area region, bool (*is)(Pixel)) {
    int x0 = region.x + region.width, y0 = region.y + region.height, x1 = region.x, y1 = region.y;
    const int rows_end = std::min(region.y + region.height, shot.height());
    for (int y = std::max(region.y, 0); y < rows_end; ++y) {
        for (int x = std::max(region.x, 0); x < std::min(region.x + region.width, shot.width());
             ++x) {
            if (!is(shot.at(x, y))) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    if (x1 <= x0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// A 200-unit face drawn over the whole shorter side of the screen: units to screen pixels.
struct FaceOnScreen {
    double scale;
    double left;
    double top;

    explicit FaceOnScreen(const Screenshot& shot) {
        const double side = std::min(shot.width(), shot.height());
        scale = side / 200.0;
        left = (shot.width() - side) / 2.0;
        top = (shot.height() - side) / 2.0;
    }
    double x(double units) const { return left + units * scale; }
    double y(double units) const { return top + units * scale; }
};

// A glyph set whose glyphs the SVG library composes through images, all kept beyond the
// drawing or across its edge: each shows whole at its marker, a red bar 20 by 60 units. The
// program used to end with "Renderer preparation failed: Element 'g_0' has no visible area".
TEST_F(Clock, GlyphsDrawnThroughImagesShowWhole) {
    const char* glyphs[] = {
        "<g id='g_0' opacity='0.9'><rect x='300' width='20' height='60' fill='#f00'/></g>",
        "<g opacity='0.9'><g id='g_1'><rect x='240' y='0' width='20' height='60' "
        "fill='#f00'/></g></g>",
        "<g id='g_2' mask='url(#from420)'><rect x='400' width='40' height='60' fill='#f00'/></g>",
        "<g id='g_3' filter='url(#flood)'><rect x='-5' y='10' width='5' height='5'/></g>",
        "<g id='g_4' opacity='0.9'><rect x='190' width='20' height='60' fill='#f00'/></g>",
    };
    std::string face =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><metadata><vantorell "
        "size='100'>";
    for (int i = 0; i < 5; ++i) {
        face += "<sprite id='s" + std::to_string(i) + "' value='" + std::to_string(i) +
                "' glyphs='g' at='m" + std::to_string(i) + "'/>";
    }
    face += "</vantorell></metadata><defs><mask id='from420'><rect x='420' width='100' "
            "height='100' fill='#fff'/></mask><filter id='flood' filterUnits='userSpaceOnUse' "
            "x='-10' y='0' width='20' height='60'><feFlood flood-color='#f00'/></filter></defs>"
            "<rect width='200' height='200'/>";
    for (int i = 0; i < 5; ++i) {
        face += "<rect id='m" + std::to_string(i) + "' x='" + std::to_string(19 + 30 * i) +
                "' y='99' width='2' height='2'/>";
    }
    for (const char* glyph : glyphs) face += glyph;
    std::ofstream(root_ / "composed.svg") << face << "</svg>";

    ProgramRun& run = start({(root_ / "composed.svg").string()});
    ASSERT_TRUE(wait_for_clock()) << log();
    const Screenshot shot = display_->screenshot();
    const FaceOnScreen on(shot);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("glyph " + std::to_string(i));
        const double x = on.x(20 + 30 * i);
        const double y = on.y(100);
        const Area around{static_cast<int>(x - 14 * on.scale), static_cast<int>(y - 40 * on.scale),
                          static_cast<int>(28 * on.scale), static_cast<int>(80 * on.scale)};
        const Area bar = found_in(shot, around, reddish);
        EXPECT_NEAR(bar.width, 20 * on.scale, 3);
        EXPECT_NEAR(bar.height, 60 * on.scale, 3);
        EXPECT_NEAR(bar.x + bar.width / 2.0, x, 3);
        EXPECT_NEAR(bar.y + bar.height / 2.0, y, 3);
    }
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
}

// A glyph that the face's style sheet composes, beyond the drawing, shows at its marker as
// its still copy in the drawing does: by a class, as SVG editors that export CSS classes
// write it, or by a rule for every <svg>, which the measuring's own wrappers must not take.
// The program used to end with "Renderer preparation failed: Element 'g_0' has no visible
// area", or showed the glyph with the opacity applied three times.
TEST_F(Clock, GlyphsComposedByTheFacesStyleSheetShowAsTheirStillCopies) {
    struct Case {
        const char* label;
        std::string sheet;
        std::string group;  // the glyph's and its still copy's group attributes
    };
    const std::vector<Case> cases = {
        {"opacity from a class", ".dim { opacity: 0.5 }", "class='dim'"},
        {"opacity of every svg", "svg { opacity: 0.6 }", ""},
        {"opacity of every svg, a faded glyph", "svg { opacity: 0.6 }", "opacity='0.9'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bar = "width='20' height='60' fill='#fff'/></g>";
        const std::string face =
            "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><metadata>"
            "<vantorell size='100'><sprite id='s' value='0' glyphs='g' at='m'/></vantorell>"
            "</metadata><style>" + c.sheet + "</style><rect width='200' height='200'/>"
            "<rect id='m' x='49' y='99' width='2' height='2'/>"
            "<g id='g_0' " + c.group + "><rect x='300' y='20' " + bar +
            "<g " + c.group + "><rect x='140' y='70' " + bar + "</svg>";
        std::ofstream(root_ / "styled.svg") << face;
        ProgramRun& run = start({(root_ / "styled.svg").string()});
        ASSERT_TRUE(wait_for_clock()) << log();
        const Screenshot shot = display_->screenshot();
        const FaceOnScreen on(shot);
        const Pixel glyph = shot.at(static_cast<int>(on.x(50)), static_cast<int>(on.y(100)));
        const Pixel copy = shot.at(static_cast<int>(on.x(150)), static_cast<int>(on.y(100)));
        EXPECT_GT(copy.r, 60);
        EXPECT_NEAR(glyph.r, copy.r, 3);
        EXPECT_NEAR(glyph.g, copy.g, 3);
        EXPECT_NEAR(glyph.b, copy.b, 3);
        // The whole bar, its middle on the marker.
        const Area around{static_cast<int>(on.x(36)), static_cast<int>(on.y(60)),
                          static_cast<int>(28 * on.scale), static_cast<int>(80 * on.scale)};
        const Area found = found_in(shot, around, +[](Pixel p) { return p.r > 60; });
        EXPECT_NEAR(found.width, 20 * on.scale, 3);
        EXPECT_NEAR(found.height, 60 * on.scale, 3);
        EXPECT_NEAR(found.x + found.width / 2.0, on.x(50), 3);
        run.send(SIGTERM);
        EXPECT_EQ(run.wait(30s), 0);
    }
}

// Hands of faces whose document element clips or masks the drawing, and a hand whose drop
// shadow falls far beside it, show whole: the hand was refused ("Element 'second' has no
// visible area") or lost its shadow.
TEST_F(Clock, HandsUnderAClippedOrMaskedRootAndAFarShadowShow) {
    struct Case {
        const char* label;
        std::string root;  // attributes of the document element
        std::string hand;  // attributes of the hand's group
        bool shadow;       // a copy of the hand 60 units to its right
    };
    const std::vector<Case> cases = {
        {"a clipped root, a faded hand", "clip-path='url(#left)'", "opacity='0.9'", false},
        {"a masked root", "mask='url(#all)'", "", false},
        {"a masked root, a faded hand", "mask='url(#all)'", "opacity='0.9'", false},
        {"a shadow 60 units to the right", "", "filter='url(#shadow)'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string face =
            "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' " + c.root +
            "><metadata><vantorell size='100'><rotate id='second' value='0'/></vantorell>"
            "</metadata><defs><clipPath id='left'><rect width='150' height='200'/></clipPath>"
            "<mask id='all'><rect width='200' height='200' fill='#fff'/></mask>"
            "<filter id='shadow' x='-10%' y='-10%' width='800%' height='120%'>"
            "<feOffset in='SourceGraphic' dx='60' result='cast'/><feMerge><feMergeNode "
            "in='cast'/><feMergeNode in='SourceGraphic'/></feMerge></filter></defs>"
            "<rect width='200' height='200'/><g id='second' " + c.hand +
            "><rect x='40' y='30' width='10' height='70' fill='#f00'/></g></svg>";
        std::ofstream(root_ / "hands.svg") << face;
        ProgramRun& run = start({(root_ / "hands.svg").string()});
        ASSERT_TRUE(wait_for_clock()) << log();
        const Screenshot shot = display_->screenshot();
        const FaceOnScreen on(shot);
        const auto bar_at = [&](double left) {
            const Area around{static_cast<int>(on.x(left - 10)), static_cast<int>(on.y(20)),
                              static_cast<int>(30 * on.scale), static_cast<int>(90 * on.scale)};
            return found_in(shot, around, reddish);
        };
        const Area hand = bar_at(40);
        EXPECT_NEAR(hand.width, 10 * on.scale, 3);
        EXPECT_NEAR(hand.height, 70 * on.scale, 3);
        EXPECT_NEAR(hand.x, on.x(40), 3);
        const Area shadow = bar_at(100);
        EXPECT_NEAR(shadow.width, c.shadow ? 10 * on.scale : 0, 3);
        EXPECT_NEAR(shadow.height, c.shadow ? 70 * on.scale : 0, 3);
        run.send(SIGTERM);
        EXPECT_EQ(run.wait(30s), 0);
    }
}

// Text glyphs are measured without the font library's complaints, which the log would take
// anyway: with the log in a file, standard error stays empty. The glyph shows the size of the
// same text drawn in place, its middle on the marker.
TEST_F(Clock, TextGlyphsKeepStandardErrorEmpty) {
    std::string face =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><metadata><vantorell "
        "size='100'><sprite id='digit' value='8' glyphs='t' at='m'/></vantorell></metadata>"
        "<rect width='200' height='200'/><rect id='m' x='149' y='59' width='2' height='2'/>"
        "<text x='20' y='180' font-family='DejaVu Sans' font-size='60' fill='#fff'>8</text>";
    for (int d = 0; d < 10; ++d) {
        face += "<g id='t_" + std::to_string(d) + "'><text x='300' y='100' font-family='DejaVu "
                "Sans' font-size='60' fill='#fff'>" + std::to_string(d) + "</text></g>";
    }
    std::ofstream(root_ / "text.svg") << face << "</svg>";

    ProgramRun& run = start({(root_ / "text.svg").string()},
                            {{"VANTORELL_LOG", "warn,vantorell_core::view=info"}});
    ASSERT_TRUE(wait_for_clock()) << log();
    const Screenshot shot = display_->screenshot();
    const FaceOnScreen on(shot);
    const auto light = +[](Pixel p) { return p.r > 128 && p.g > 128 && p.b > 128; };
    const auto region = [&](double left, double top) {
        return Area{static_cast<int>(on.x(left)), static_cast<int>(on.y(top)),
                    static_cast<int>(80 * on.scale), static_cast<int>(80 * on.scale)};
    };
    const Area drawn = found_in(shot, region(10, 110), light);
    const Area glyph = found_in(shot, region(110, 20), light);
    ASSERT_GT(drawn.width, 0);
    EXPECT_NEAR(glyph.width, drawn.width, 2);
    EXPECT_NEAR(glyph.height, drawn.height, 2);
    EXPECT_NEAR(glyph.x + glyph.width / 2.0, on.x(150), 2);
    EXPECT_NEAR(glyph.y + glyph.height / 2.0, on.y(60), 2);
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
    EXPECT_EQ(read_file(root_ / "stderr"), "");
    EXPECT_EQ(read_file(log_path()).find("WARN"), std::string::npos) << log();
}

// A new look is drawn once it is ready, not at the next tick: a square shown on even
// seconds only is seen on even seconds only, read most of the way into each second.
TEST_F(Clock, ALookThatChangesEverySecondShowsInTheSecondThatAskedForIt) {
    std::ofstream(root_ / "parity.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><metadata>"
           "<vantorell size='100'><show id='square' value='$second % 2 == 0'/></vantorell>"
           "</metadata><rect width='100' height='100'/>"
           "<rect id='square' x='30' y='30' width='40' height='40' fill='#fff'/></svg>";
    ProgramRun& run =
        start({(root_ / "parity.svg").string()},
              {{"VANTORELL_LOG",
                "warn,vantorell_core::view=info,vantorell_core::renderer::svg::renderer=info"}});
    ASSERT_TRUE(wait_for_clock()) << log();
    const int x = display_->width() / 2;
    const int y = display_->height() / 2;
    int read = 0;
    for (int second = 0; second < 8; ++second) {
        using std::chrono::system_clock;
        const auto whole = std::chrono::floor<std::chrono::seconds>(system_clock::now());
        std::this_thread::sleep_until(whole + 1s + 800ms);
        const auto before = std::chrono::floor<std::chrono::seconds>(system_clock::now());
        const Pixel pixel = display_->pixel_at(x, y);
        // Both of the same second, or the read says nothing.
        if (std::chrono::floor<std::chrono::seconds>(system_clock::now()) != before) continue;
        ++read;
        const bool even = before.time_since_epoch().count() % 2 == 0;
        const bool shown = pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
        EXPECT_EQ(shown, even) << "at " << before.time_since_epoch().count() % 60 << " s";
        if (!shown) {
            EXPECT_TRUE(dark(pixel));
        }
    }
    EXPECT_GE(read, 6);
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
    const std::string written = read_file(log_path());
    EXPECT_NE(written.find("New style drawn in"), std::string::npos) << log();
    EXPECT_EQ(written.find(" WARN "), std::string::npos) << written;
    EXPECT_EQ(written.find(" ERROR "), std::string::npos) << written;
}

TEST_F(Clock, ClockFilesThatCannotBeShown) {
    std::ofstream(root_ / "broken.svg") << "<svg><g></svg>";
    std::filesystem::create_directory(root_ / "folder.svg");
    std::ofstream(root_ / "zero.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'><rect width='9' "
           "height='9'/></svg>";
    struct Case {
        std::string file;
        std::string in_log;
    };
    const std::vector<Case> cases = {
        {(root_ / "missing.svg").string(), "Renderer creation failed: "},
        {(root_ / "broken.svg").string(), "Renderer creation failed: "},
        {(root_ / "folder.svg").string(), "Renderer creation failed: "},
        {(root_ / "any.swf").string(), "Renderer creation failed: "},
        // Refused before the start-up worker would fail to size it.
        {(root_ / "zero.svg").string(),
         "Renderer creation failed: Failed to load SVG: SVG has an invalid size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProgramRun& run = start({c.file});
        EXPECT_EQ(run.wait(60s), 0);
        EXPECT_NE(log().find(c.in_log), std::string::npos) << log();
    }
}

}  // namespace
}  // namespace vantorell::end_to_end
