#pragma once

// The kind of clock file, detected from its name.

#include <cstdint>
#include <string_view>

#include "result.h"

namespace vantorell {

class ViewFormat {
public:
    enum Value : std::uint8_t { Svg = 0, Swf = 1, Lottie = 2 };

    constexpr ViewFormat(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // By the file name's ending, ignoring case: ".svg", ".swf", ".json" or ".lottie".
    static Result<ViewFormat> from_path(std::string_view path);

    // The name the log shows, e.g. "SVG Clock (metadata-driven)".
    std::string_view name() const;

private:
    Value value_;
};

}  // namespace vantorell
