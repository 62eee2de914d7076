#pragma once

// The program installed the way a user installs it: `cmake --install` of the build tree.

#include <filesystem>

#include "result.h"

namespace vantorell::end_to_end {

// Installs the build tree's program below prefix; the error text holds what cmake said.
Result<void> install_program(const std::filesystem::path& prefix);

// Where the program lands below a prefix.
std::filesystem::path installed_program(const std::filesystem::path& prefix);

}  // namespace vantorell::end_to_end
