/*
 * Turns the host's arguments into a mode with its extra data, and reads decimal window handles.
 * parse_command_line tries a two-byte mode word in argument 1 first, and only then the clock-file
 * tests. The preview handle is kept as raw text, to be checked later by parse_preview_window.
 */
#include "command_line.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "settings/unicode_whitespace.h"

namespace vantorell {
namespace {

// Keeps the text before the first ':' (all of it when there is none) and lower-cases ASCII letters
// only, so "/P:123" gives "/p".
std::string mode_word(std::string_view argument) {
    std::string word(argument.substr(0, argument.find(':')));
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word;
}

// The error_code overload keeps a failing check from throwing; such a path counts as not existing.
bool names_existing_path(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(path), error);
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> arguments) {
    CommandLine line;
    if (arguments.empty()) return line;
    const std::string& first = arguments[0];
    // "/C" gives Settings, but "/pa" is 3 bytes and falls through to the file tests.
    if (std::string word = mode_word(first); word.size() == 2) {
        if (word == "/s" || word == "-s") return line;
        if (word == "/c" || word == "-c") {
            line.mode = Mode::Settings;
            return line;
        }
        if (word == "/p" || word == "-p") {
            line.mode = Mode::Preview;
            // With no second argument, preview_handle stays empty.
            if (arguments.size() > 1) line.preview_handle = arguments[1];
            return line;
        }
    }
    if (first.ends_with(".svg") || first.ends_with(".swf") || names_existing_path(first)) {
        line.mode = Mode::File;
        line.clock_path = first;
    }
    return line;
}

std::optional<std::uint64_t> parse_window_handle(std::string_view text) {
    text = trim_unicode_whitespace(text);
    // from_chars takes no '+', hence the strip; the digit check then refuses "-5", "++5" or "+ 5".
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow ("18446744073709551616") and trailing text ("12x") both give nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parse_preview_window(std::string_view text) {
    std::optional<std::uint64_t> handle = parse_window_handle(text);
    // 536870912 (0x20000000) is the smallest handle refused here.
    if (!handle || *handle > MAX_X11_WINDOW_ID) return std::nullopt;
    return handle;
}

}  // namespace vantorell
