/*
 * Reads the logger's variables from the process environment into an Environment. The three
 * VANTORELL_ ones are dropped when their bytes are not valid UTF-8, while the colour and terminal
 * variables are taken as they are.
 */
#include "log/environment.h"

#include <cstdlib>
#include <string_view>

#include "log/utf8.h"

namespace vantorell::log {
namespace {

std::optional<std::string> variable(const char* name) {
    // The value is copied because getenv's storage may change with later environment calls.
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

std::optional<std::string> text_variable(const char* name) {
    std::optional<std::string> value = variable(name);
    if (value && !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

}  // namespace

Environment Environment::from_process() {
    Environment env;
    env.filter = text_variable("VANTORELL_LOG");
    env.style = text_variable("VANTORELL_LOG_STYLE");
    env.file = text_variable("VANTORELL_LOG_FILE");
    env.no_color = variable("NO_COLOR");
    env.clicolor = variable("CLICOLOR");
    env.clicolor_force = variable("CLICOLOR_FORCE");
    env.term = variable("TERM");
    return env;
}

}  // namespace vantorell::log
