#pragma once

// What the clock face is loaded from: a clock file named on the command line, or the
// SVG text itself (the built-in face), with its format.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "result.h"
#include "view_format.h"

namespace vantorell {

class ClockSource {
public:
    struct Path {
        std::string path;
    };
    struct Bytes {
        std::vector<std::uint8_t> bytes;
    };

    // Detects the format from the name; logs "Detected format: {}".
    static Result<ClockSource> from_path(std::string path);
    // Always SVG; logs "Detected format: {}".
    static ClockSource from_bytes(std::vector<std::uint8_t> bytes);

    const std::variant<Path, Bytes>& kind() const { return kind_; }
    ViewFormat format() const { return format_; }

private:
    ClockSource(std::variant<Path, Bytes> kind, ViewFormat format) : kind_(std::move(kind)), format_(format) {}

    std::variant<Path, Bytes> kind_;
    ViewFormat format_;
};

}  // namespace vantorell
