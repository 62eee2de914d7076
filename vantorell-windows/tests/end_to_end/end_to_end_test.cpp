// The real program, started as the screensaver host or a user would start it.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_folder.h"
#include "x_display.h"

namespace vantorell::end_to_end {
namespace {

using namespace std::chrono_literals;

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace("vantorell-e2e");
        root_ = folder_->path();
        std::filesystem::create_directory(root_ / "config");
        std::ofstream(root_ / "notes.txt") << "not a clock";
    }
    void TearDown() override {
        run_.reset();
        folder_.reset();
    }

    bool has_display() const { return std::getenv("DISPLAY") != nullptr; }

    ProgramRun& start(const std::vector<std::string>& arguments, EnvChanges env = {}) {
        EnvChanges all = {{"XDG_CONFIG_HOME", (root_ / "config").string()},
                          {"VANTORELL_LOG_FILE", log_path().string()},
                          {"VANTORELL_LOG", "info"},
                          {"VANTORELL_LOG_STYLE", "never"},
                          {"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.json"},
                          {"GDK_BACKEND", "x11"},
                          {"GSETTINGS_BACKEND", "memory"},
                          {"NO_AT_BRIDGE", "1"}};
        all.insert(all.end(), env.begin(), env.end());
        run_ = std::make_unique<ProgramRun>(arguments, all, stderr_path());
        return *run_;
    }
    std::filesystem::path log_path() const { return root_ / "log"; }
    std::filesystem::path stderr_path() const { return root_ / "stderr"; }
    std::filesystem::path key_file() const {
        return root_ / "config" / "vantorell" / "registry" / "Software.key" /
               "Vantorell.key" / "Brimcove.key" / "values";
    }
    std::string log() const { return read_file(log_path()); }
    std::string errors() const { return read_file(stderr_path()); }

    // Runs an X tool of the test machine; false when it failed or took too long.
    static bool x_tool(const std::string& command) {
        return std::system(("timeout 20 " + command + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Focuses the settings dialog of this run once it is on the screen, then runs xdotool
    // commands (keys, typing) in it. The toolkit names the window and gives it the process
    // id before it maps it, and a window that is not yet viewable cannot take the focus. The
    // keys go to the focus by a call of their own: after the search they would be addressed
    // to the window, and a key that closes the dialog would then have its release sent to a
    // window that is gone.
    bool send_to_dialog(const std::string& actions) const {
        return x_tool("xdotool search --sync --onlyvisible --all --pid " +
                      std::to_string(run_->pid()) +
                      " --name '^Brimcove Settings$' windowfocus --sync") &&
               x_tool("xdotool " + actions);
    }
    bool press_in_dialog(const char* key) const {
        return send_to_dialog(std::string("key ") + key);
    }

    std::optional<TempFolder> folder_;
    std::filesystem::path root_;
    std::unique_ptr<ProgramRun> run_;
};

// Runs that end by themselves: their status, and what they report where.
TEST_F(Program, RunsThatEndAtOnce) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        EnvChanges env;
        bool needs_display;
        int status;
        std::string in_log;
        std::string in_stderr;
    };
    const std::string notes = (root_ / "notes.txt").string();
    const std::vector<Case> cases = {
        {"preview without its handle", {"/p"}, {}, false, 1,
         "ERROR vantorell_windows] Preview mode requires window handle\n", ""},
        {"unsupported clock file", {notes}, {}, true, 1, "",
         "Error: Unsupported file format: " + notes + ". Supported: .svg, .swf, .json\n"},
        {"settings without a display", {"/c"}, {{"DISPLAY", std::nullopt}}, false, 0,
         "ERROR vantorell_windows] Cannot show settings dialog: ", ""},
        {"screensaver without a display", {"/s"}, {{"DISPLAY", std::nullopt}}, false, 1, "",
         "Error: "},
        {"missing clock file", {(root_ / "missing.svg").string()}, {}, true, 0,
         "ERROR vantorell_core::app] Renderer creation failed: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needs_display && !has_display()) continue;
        std::filesystem::remove(log_path());
        ProgramRun& run = start(c.arguments, c.env);
        EXPECT_EQ(run.wait(60s), c.status);
        if (!c.in_log.empty()) {
            EXPECT_NE(log().find(c.in_log), std::string::npos) << log();
        }
        if (!c.in_stderr.empty()) {
            EXPECT_NE(errors().find(c.in_stderr), std::string::npos) << errors();
        }
    }
}

TEST_F(Program, LogFileInAMissingFolderLeavesLoggingOnStandardError) {
    const std::string path = (root_ / "none" / "log").string();
    ProgramRun& run = start({"/p"}, {{"VANTORELL_LOG_FILE", path}});
    EXPECT_EQ(run.wait(60s), 1);
    EXPECT_TRUE(errors().starts_with("Cannot open log file " + path + ": ")) << errors();
    EXPECT_NE(errors().find("ERROR vantorell_windows] Preview mode requires window handle"),
              std::string::npos)
        << errors();
}

// A handle that is not valid UTF-8 is shown with the bad bytes replaced; the preview then
// opens an ordinary window, which SIGTERM closes like the host would.
TEST_F(Program, PreviewHandleThatIsNoTextIsReportedReadably) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    ProgramRun& run = start({"/p", "\xff" "12"});
    EXPECT_TRUE(run.wait_for_text(log_path(), "Invalid preview window handle: \xEF\xBF\xBD" "12\n",
                              30s))
        << log();
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
}

TEST_F(Program, SettingsModeSavesWhatTheDialogGives) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    ProgramRun& run = start({"/c", "--size", "70"});
    ASSERT_TRUE(press_in_dialog("Return"));
    EXPECT_EQ(run.wait(30s), 0);
    // OK without changes: the check boxes and the size, never the override.
    EXPECT_EQ(read_file(key_file()),
              "vantorell-registry-key 1\n"
              "value \"seconds\" 4 01000000\nvalue \"glass\" 4 01000000\n"
              "value \"ring\" 4 01000000\nvalue \"size\" 4 5a000000\n");
    EXPECT_EQ(log(), "");
}

TEST_F(Program, SettingsThatCannotBeSavedAreReported) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    std::filesystem::create_directories(key_file().parent_path());
    const std::string foreign = "[Brimcove]\nsize=80\n";
    std::ofstream(key_file()) << foreign;
    ProgramRun& run = start({"/c"});
    ASSERT_TRUE(press_in_dialog("Return"));
    EXPECT_EQ(run.wait(30s), 0);
    EXPECT_NE(log().find("ERROR vantorell_windows] Cannot save settings: The configuration "
                         "registry database is corrupt. (os error 1009)\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(read_file(key_file()), foreign);
}

TEST_F(Program, EscapeInTheDialogSavesNothing) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    ProgramRun& run = start({"/c"});
    ASSERT_TRUE(press_in_dialog("Escape"));
    EXPECT_EQ(run.wait(30s), 0);
    EXPECT_FALSE(std::filesystem::exists(key_file()));
}

// What the screen shows where a box stands, next to what it showed there before.
struct BoxLook {
    int area = 0;
    int light = 0;    // pixels of a light background
    int dark = 0;     // pixels of dark text
    int changed = 0;  // pixels that differ from before

    bool drawn() const {
        return light >= area * 8 / 10 && dark >= 100 && changed >= area / 50;
    }
};

int luminance(Pixel p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; }

BoxLook look_at(const Screenshot& shot, const Screenshot& before, const Area& box) {
    BoxLook look;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, shot.height()); ++y) {
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, shot.width()); ++x) {
            const int now = luminance(shot.at(x, y));
            ++look.area;
            look.light += now > 200;
            look.dark += now < 100;
            look.changed += std::abs(now - luminance(before.at(x, y))) > 40;
        }
    }
    return look;
}

std::ostream& operator<<(std::ostream& out, const BoxLook& look) {
    return out << look.area << " pixels: " << look.light << " light, " << look.dark
               << " dark, " << look.changed << " changed";
}

// A refused entry opens its message box on the screen at once: where the box stands, a light
// box with dark text, neither black nor the dialog that was there before it.
TEST_F(Program, RefusedEntryShowsItsMessageBoxOnTheScreen) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    std::optional<XDisplay> display = XDisplay::open();
    ASSERT_TRUE(display);
    start({"/c"});
    // From "Seconds" back to the background colour, whose text the input then selects; all
    // of it above where the box will stand.
    ASSERT_TRUE(send_to_dialog("key shift+Tab shift+Tab shift+Tab type blue-ish"));
    const Screenshot before = display->screenshot();
    display->watch_drawing();
    ASSERT_TRUE(press_in_dialog("Return"));
    const std::optional<Area> box = display->wait_for_window("Background color:", 30s);
    ASSERT_TRUE(box);
    // Looked at again after each drawing, until the box is drawn or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    BoxLook look = look_at(display->screenshot(), before, *box);
    while (!look.drawn() && display->wait_for_drawing(deadline))
        look = look_at(display->screenshot(), before, *box);
    EXPECT_TRUE(look.drawn()) << look;
    // Capture tools that compose the screen through each window's colormap see it too.
    const std::optional<Screenshot> captured = display->xwd_screenshot();
    ASSERT_TRUE(captured);
    EXPECT_TRUE(look_at(*captured, before, *box).drawn()) << look_at(*captured, before, *box);
}

}  // namespace
}  // namespace vantorell::end_to_end
