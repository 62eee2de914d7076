// The program under XScreenSaver, the usual host on Linux: the line of ~/.xscreensaver
// that the README gives, the clock drawn into the saver's window when the screen blanks,
// and the program gone once it unblanks.

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "face_probe.h"
#include "installed_tree.h"
#include "program_run.h"
#include "temp_folder.h"
#include "watched_process.h"
#include "x_display.h"
#include "x_server.h"

namespace vantorell::end_to_end {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSoftwareDriver = "/usr/share/vulkan/icd.d/lvp_icd.json";

std::string search_path() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
}

bool on_path(const std::string& name) {
    std::istringstream folders(search_path());
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

class XScreenSaverHost : public ::testing::Test {
protected:
    void SetUp() override {
        if (!on_path("xscreensaver") || !on_path("xscreensaver-command"))
            GTEST_SKIP() << "xscreensaver is not installed (scripts/setup installs it)";
        as_root_ = ::geteuid() == 0;
        uid_ = ::getuid();
        gid_ = ::getgid();
        if (as_root_) {
            // XScreenSaver runs no hack as root: as root the host runs as nobody.
            if (!on_path("setpriv")) GTEST_SKIP() << "setpriv is missing, needed to run as nobody";
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) GTEST_SKIP() << "there is no user nobody to run xscreensaver as";
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
        }
        folder_.emplace("vantorell-xscreensaver");
        root_ = folder_->path();
        std::filesystem::create_directory(home());
        // Installed as the README says, into the home of the host's user, who may not reach
        // the build tree.
        Result<void> installed = install_program(home() / ".local");
        ASSERT_TRUE(installed) << installed.error();
        server_ = XServer::start("1280x800x24", authority());
        ASSERT_TRUE(server_) << "cannot start Xvfb";
        for (const std::filesystem::path& path : {root_, home(), authority()})
            ASSERT_TRUE(hand_over(path)) << path;
        if (const char* previous = std::getenv("XAUTHORITY")) previous_authority_ = previous;
        ::setenv("XAUTHORITY", authority().c_str(), 1);
        if (auto display = XDisplay::open(server_->display().c_str()))
            display_.emplace(std::move(*display));
        ASSERT_TRUE(display_) << "cannot connect to the test's Xvfb";
        // The program is the host's grandchild: orphaned when the host lets it go, it comes
        // here, where its exit status can be read.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void TearDown() override {
        if (hack_ && !hack_->wait_for_end(0ms)) hack_->send(SIGKILL);
        if (saver_) {
            saver_->send(SIGTERM);
            (void)saver_->wait(10s);
            saver_.reset();
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        display_.reset();
        server_.reset();
        if (previous_authority_) {
            ::setenv("XAUTHORITY", previous_authority_->c_str(), 1);
        } else {
            ::unsetenv("XAUTHORITY");
        }
        folder_.reset();
    }

    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path authority() const { return root_ / "xauthority"; }
    std::filesystem::path program() const { return installed_program(home() / ".local"); }
    std::filesystem::path log_path() const { return root_ / "log"; }

    // Gives the path to the host's user.
    bool hand_over(const std::filesystem::path& path) const {
        return !as_root_ || ::chown(path.c_str(), uid_, gid_) == 0;
    }

    // The ~/.xscreensaver of a user who installed the program into ~/.local and chose it as
    // the only screensaver; no lock and no fade, so that the program starts as soon as the
    // screen blanks.
    bool write_settings() const {
        std::ofstream(home() / ".xscreensaver")
            << "mode:\tone\n"
               "selected:\t0\n"
               "lock:\tFalse\n"
               "fade:\tFalse\n"
               "programs:\t\\\n"
               "\t\"Vantorell\" "
            << program().string() << " /p $((XSCREENSAVER_WINDOW)) \\n\n";
        return hand_over(home() / ".xscreensaver");
    }

    void start_xscreensaver() {
        std::vector<std::string> environment = {
            "PATH=" + search_path(),
            "HOME=" + home().string(),
            "DISPLAY=" + server_->display(),
            "XAUTHORITY=" + authority().string(),
            std::string("VK_ICD_FILENAMES=") + kSoftwareDriver,
            std::string("VK_DRIVER_FILES=") + kSoftwareDriver,
            "SDL_VIDEODRIVER=x11",
            "VANTORELL_LOG_FILE=" + log_path().string(),
            "VANTORELL_LOG=error,vantorell_core::view=info,vantorell_core::app=info",
            "VANTORELL_LOG_STYLE=never"};
        std::string runner = "xscreensaver";
        std::vector<std::string> arguments = {"-no-splash", "-verbose"};
        if (as_root_) {
            arguments.insert(arguments.begin(),
                             {"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                              "--clear-groups", "--", runner});
            runner = "setpriv";
        }
        saver_ = std::make_unique<ProgramRun>(runner, arguments, environment,
                                              root_ / "xscreensaver.err");
    }

    // xscreensaver-command's exit status.
    std::optional<int> command(const std::string& what) const {
        ProgramRun run("xscreensaver-command", {what},
                       {"PATH=" + search_path(), "DISPLAY=" + server_->display(),
                        "XAUTHORITY=" + authority().string()},
                       root_ / "command.err");
        return run.wait(20s);
    }

    std::string log() const {
        return read_file(log_path()) + "\nxscreensaver:\n" + read_file(root_ / "xscreensaver.err") +
               "\nxscreensaver-command:\n" + read_file(root_ / "command.err");
    }

    bool as_root_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::optional<TempFolder> folder_;
    std::filesystem::path root_;
    std::optional<std::string> previous_authority_;
    std::unique_ptr<XServer> server_;
    std::optional<XDisplay> display_;
    std::unique_ptr<ProgramRun> saver_;
    std::optional<WatchedProcess> hack_;
};

TEST_F(XScreenSaverHost, ShowsTheClockInTheSaversWindowUntilDeactivated) {
    ASSERT_TRUE(write_settings());
    start_xscreensaver();
    // The daemon marks the root window once it takes commands.
    ASSERT_TRUE(display_->wait_for_root_property("_SCREENSAVER_STATUS", 30s)) << log();
    ASSERT_EQ(command("-activate"), 0) << log();
    ASSERT_TRUE(saver_->wait_for_text(log_path(), "First frame rendered", 60s)) << log();
    // The first frame stretches a small preview background; the full-size one follows.
    std::this_thread::sleep_for(1500ms);

    hack_ = WatchedProcess::find(program());
    ASSERT_TRUE(hack_) << log();
    EXPECT_EQ(hack_->real_user(), uid_);
    // Its parent, the host's process that started it: once that has gone too, an orphaned
    // program has come here.
    std::optional<WatchedProcess> starter;
    if (std::optional<pid_t> parent = hack_->parent()) starter = WatchedProcess::open(*parent);

    // The saver's window covers the screen, and the clock fills it.
    Screenshot shot = display_->screenshot();
    for (double degrees : {0.0, 90.0, 180.0, 270.0})
        EXPECT_TRUE(reddish(at(shot, {degrees, 158}))) << "ring at " << degrees;
    EXPECT_TRUE(dark(shot.at(5, 5)));

    ASSERT_EQ(command("-deactivate"), 0) << log();
    EXPECT_TRUE(hack_->wait_for_end(30s)) << log();
    if (starter) {
        EXPECT_TRUE(starter->wait_for_end(30s));
    }
    // Unless the host collected it first.
    if (std::optional<int> status = hack_->collect()) {
        EXPECT_EQ(*status, 0) << log();
    }
    EXPECT_NE(read_file(log_path()).find("INFO  vantorell_core::app] Window closed"),
              std::string::npos)
        << log();
    EXPECT_EQ(read_file(log_path()).find("ERROR"), std::string::npos) << log();
}

}  // namespace
}  // namespace vantorell::end_to_end
