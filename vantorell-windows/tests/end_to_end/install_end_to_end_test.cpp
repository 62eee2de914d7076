// The program as `cmake --install` lays it out: the program, the Dawn library it loads and
// its licence, nothing else, in a tree that still starts once it is moved somewhere else.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "installed_tree.h"
#include "program_run.h"
#include "temp_folder.h"
#include "x_display.h"

namespace vantorell::end_to_end {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kDawnName = fs::path(VANTORELL_DAWN_LIBRARY).filename().string();

// What readelf says of a file's dynamic section, one "(TAG) text" line each.
std::string dynamic_section(const fs::path& file) {
    std::string text;
    if (FILE* pipe = ::popen(("LC_ALL=C readelf -d '" + file.string() + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// The files a process has mapped, from /proc/<pid>/maps.
std::set<std::string> mapped_files(int pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        std::size_t slash = line.find('/');
        if (slash != std::string::npos) files.insert(line.substr(slash));
    }
    return files;
}

class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace("vantorell-installed");
        // The real path: the program's own maps name it so.
        root_ = fs::canonical(folder_->path());
        Result<void> installed = install_program(prefix());
        ASSERT_TRUE(installed) << installed.error();
    }
    void TearDown() override {
        run_.reset();
        folder_.reset();
    }

    fs::path prefix() const { return root_ / "prefix"; }

    std::optional<TempFolder> folder_;
    fs::path root_;
    std::unique_ptr<ProgramRun> run_;
};

TEST_F(InstalledTree, HoldsTheProgramAndDawnWithItsLicenceOnly) {
    // Each file usable by every user, as a screensaver host may run it as another.
    const std::map<std::string, int> expected = {{"bin/vantorell", 0755},
                                                  {"lib/vantorell/" + kDawnName, 0644},
                                                  {"share/doc/vantorell/LICENSE.dawn", 0644}};
    std::map<std::string, int> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix())) {
        if (!entry.is_directory())
            files[fs::relative(entry.path(), prefix()).string()] =
                static_cast<int>(entry.status().permissions() & fs::perms::all);
    }
    EXPECT_EQ(files, expected);

    // Dawn has no soname: the program names it bare, to be found through its own RUNPATH,
    // never through a path into the build tree.
    const std::string dynamic = dynamic_section(installed_program(prefix()));
    EXPECT_NE(dynamic.find("(NEEDED)             Shared library: [" + kDawnName + "]"),
              std::string::npos)
        << dynamic;
    EXPECT_NE(dynamic.find("(RUNPATH)            Library runpath: [$ORIGIN/../lib/vantorell]\n"),
              std::string::npos)
        << dynamic;
    EXPECT_EQ(dynamic.find("(RPATH)"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find(VANTORELL_BUILD_DIR), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find(fs::path(VANTORELL_DAWN_LIBRARY).parent_path().string()),
              std::string::npos)
        << dynamic;
}

// Moved, the tree's program loads the Dawn library beside it and draws the clock.
TEST_F(InstalledTree, StartsWhereverItIsMoved) {
    std::optional<XDisplay> display = XDisplay::open();
    if (!display) GTEST_SKIP() << "no X display";
    const fs::path moved = root_ / "elsewhere" / "tree";
    fs::create_directories(moved.parent_path());
    fs::rename(prefix(), moved);

    const fs::path log = root_ / "log";
    fs::create_directory(root_ / "config");
    std::vector<std::string> environment =
        changed_environment({{"LD_LIBRARY_PATH", std::nullopt},
                             {"XDG_CONFIG_HOME", (root_ / "config").string()},
                             {"VANTORELL_LOG_FILE", log.string()},
                             {"VANTORELL_LOG", "error,vantorell_core::view=info"},
                             {"VANTORELL_LOG_STYLE", "never"},
                             {"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.json"}});
    run_ = std::make_unique<ProgramRun>(installed_program(moved).string(),
                                        std::vector<std::string>{"/s"}, environment,
                                        root_ / "stderr");
    auto output = [&] {
        return read_file(log) + "\nstandard error:\n" + read_file(root_ / "stderr");
    };
    ASSERT_TRUE(run_->wait_for_text(log, "First frame rendered", 60s)) << output();
    const std::set<std::string> mapped = mapped_files(run_->pid());
    EXPECT_TRUE(mapped.contains((moved / "lib" / "vantorell" / kDawnName).string()));
    EXPECT_FALSE(mapped.contains(VANTORELL_DAWN_LIBRARY));
    run_->send(SIGTERM);
    EXPECT_EQ(run_->wait(30s), 0);
    EXPECT_EQ(read_file(log).find("ERROR"), std::string::npos) << output();
}

}  // namespace
}  // namespace vantorell::end_to_end
