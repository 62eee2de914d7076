#pragma once

#include <optional>
#include <string>

namespace vantorell::log {

// The environment variables the logger reads; absent means unset.
struct Environment {
    std::optional<std::string> filter{};  // VANTORELL_LOG
    std::optional<std::string> style{};  // VANTORELL_LOG_STYLE
    std::optional<std::string> file{};  // VANTORELL_LOG_FILE
    std::optional<std::string> no_color{};  // NO_COLOR
    std::optional<std::string> clicolor{};  // CLICOLOR
    std::optional<std::string> clicolor_force{};  // CLICOLOR_FORCE
    std::optional<std::string> term{};  // TERM

    // The process's variables. The three VANTORELL_ ones count as unset unless they are
    // valid UTF-8.
    static Environment from_process();
};

}  // namespace vantorell::log
