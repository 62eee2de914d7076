// The real program with a message filter over a face whose formula makes a very long log
// message: the filter must neither crash nor stall the start.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "program_run.h"
#include "temp_folder.h"

namespace vantorell::end_to_end {
namespace {

using namespace std::chrono_literals;

// A hand turned by a formula of some 80 kB that still gives $second * 6; the debug line that
// lists the face's moving parts carries all of it.
std::string long_formula_face() {
    std::string formula = "$second * 6";
    while (formula.size() < 80'000) formula += " + 0";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
           "<metadata><vantorell><rotate id=\"hand\" value=\"" +
           formula +
           "\" center-x=\"50\" center-y=\"50\"/></vantorell></metadata>"
           "<g id=\"hand\"><rect x=\"46\" y=\"10\" width=\"8\" height=\"40\" fill=\"#ff0000\"/>"
           "</g></svg>";
}

TEST(LogFilter, LongMessageUnderAMessageFilterReachesTheFirstFrame) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    const TempFolder folder("vantorell-log-filter");
    const std::filesystem::path& root = folder.path();
    std::filesystem::create_directory(root / "config");
    const std::filesystem::path face = root / "long.svg";
    std::ofstream(face) << long_formula_face();
    const std::filesystem::path log = root / "log";
    ProgramRun run({face.string()},
                   {{"XDG_CONFIG_HOME", (root / "config").string()},
                    {"VANTORELL_LOG_FILE", log.string()},
                    {"VANTORELL_LOG", "debug/.*rendered"},
                    {"VANTORELL_LOG_STYLE", "never"},
                    {"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.json"}},
                   root / "stderr");
    bool first_frame = run.wait_for_text(log, "First frame rendered", 60s);
    std::optional<int> status = run.wait(0ms);
    EXPECT_TRUE(first_frame)
        << "status " << (status ? std::to_string(*status) : "running") << "\n"
        << read_file(log) << "\nstandard error:\n" << read_file(root / "stderr");
    // Only the records that match went through.
    EXPECT_EQ(read_file(log).find("Using SVG content"), std::string::npos) << read_file(log);
    run.send(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0);
}

}  // namespace
}  // namespace vantorell::end_to_end
