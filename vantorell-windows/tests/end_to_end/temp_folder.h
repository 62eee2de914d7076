#pragma once

// A fresh folder under the system's temporary folder for one test, removed with all it
// holds when this object goes.

#include <filesystem>
#include <string>

namespace vantorell::end_to_end {

class TempFolder {
public:
    // Named "<prefix>-XXXXXX"; throws std::runtime_error when it cannot be made.
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vantorell::end_to_end
