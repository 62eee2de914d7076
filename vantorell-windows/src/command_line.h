#pragma once

// The command line as the screensaver host writes it: the mode word, the preview window's
// handle, or a clock file. Arguments are bytes; nothing here needs them to be UTF-8.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorell {

enum class Mode { Screensaver, Settings, Preview, File };

struct CommandLine {
    Mode mode = Mode::Screensaver;
    // File mode: argument 1 as given.
    std::string clock_path;
    // Preview mode: argument 2 as typed, when there is one.
    std::optional<std::string> preview_handle;

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Reads the arguments after the program's name. The mode word is the part of argument 1
// before its first ":", lower-cased, when that is exactly 2 bytes: "/s" "-s", "/c" "-c",
// "/p" "-p". Otherwise an argument 1 that ends with ".svg" or ".swf" (as typed) or names an
// existing file or folder is a clock file, and anything else runs the screensaver.
CommandLine parse_command_line(std::span<const std::string> arguments);

// A window handle as the host writes it: decimal, after trimming Unicode white space, with
// no sign or one "+", fitting 64 bits.
std::optional<std::uint64_t> parse_window_handle(std::string_view text);

// X11 window ids fit the protocol's 29 bits; a larger handle would name another window once
// cut to fit, so it is refused.
inline constexpr std::uint64_t MAX_X11_WINDOW_ID = 0x1FFFFFFF;
std::optional<std::uint64_t> parse_preview_window(std::string_view text);

}  // namespace vantorell
