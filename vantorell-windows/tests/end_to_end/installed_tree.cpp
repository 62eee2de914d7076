/*
 * Installs the build tree with cmake into a chosen prefix, reporting cmake's own error output on
 * failure, and names the program's path within that prefix.
 */
#include "installed_tree.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "program_run.h"
#include "temp_folder.h"

namespace vantorell::end_to_end {

Result<void> install_program(const std::filesystem::path& prefix) {
    // cmake's standard error goes to a temporary file, which is read before the folder is removed
    // on return.
    TempFolder output_folder("vantorell-install");
    const std::filesystem::path output = output_folder.path() / "cmake.err";
    std::optional<int> status;
    try {
        ProgramRun run(VANTORELL_CMAKE,
                       {"--install", VANTORELL_BUILD_DIR, "--prefix", prefix.string()},
                       changed_environment({}), output);
        // status stays empty if cmake runs past 60 s. The unfinished run is then killed when run
        // leaves scope, and the empty status fails the check below.
        status = run.wait(std::chrono::seconds(60));
    } catch (const std::runtime_error& error) {
        // ProgramRun throws when cmake cannot be started or followed.
        return make_error(std::string("cmake --install: ") + error.what());
    }
    if (status != 0) {
        return make_error("cmake --install " + std::string(VANTORELL_BUILD_DIR) + " --prefix " +
                          prefix.string() + " failed:\n" + read_file(output));
    }
    return {};
}

std::filesystem::path installed_program(const std::filesystem::path& prefix) {
    return prefix / "bin" / "vantorell";
}

}  // namespace vantorell::end_to_end
