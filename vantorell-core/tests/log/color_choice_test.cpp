/*
 * Checks use_color, which decides from environment values and the kind of output whether log
 * output is coloured. A style of exactly "always" or "never" overrides everything else; any other
 * spelling, such as "Always", behaves as automatic. Below that, a non-empty NO_COLOR turns colour
 * off. Next, a CLICOLOR_FORCE that is neither empty nor "0" forces colour, except into a file.
 * Otherwise colour needs a terminal, and either a TERM other than "dumb" or CLICOLOR=1; CLICOLOR=0
 * turns it off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "log/color_choice.h"

namespace vantorell::log {
namespace {

// A pipe is an output that is neither a terminal nor a file.
constexpr OutputTraits kTerminal{.is_terminal = true, .is_file = false};
constexpr OutputTraits kPipe{.is_terminal = false, .is_file = false};
constexpr OutputTraits kFile{.is_terminal = false, .is_file = true};

// Each case gives a name to stream on failure, the environment, the output kind and the expected
// decision.
struct Case {
    const char* name;
    Environment env;
    OutputTraits output;
    bool expected;
};

// Gives the environment a TERM that is not "dumb", so the case depends only on the other
// variables.
Environment with_term(Environment env) {
    env.term = "xterm-256color";
    return env;
}

TEST(UseColor, Table) {
    const Case cases[] = {
        {"terminal", with_term({}), kTerminal, true},
        {"pipe", with_term({}), kPipe, false},
        {"file", with_term({}), kFile, false},
        {"dumb terminal", {.term = "dumb"}, kTerminal, false},
        {"no TERM", {}, kTerminal, false},
        {"no TERM, CLICOLOR=1", {.clicolor = "1"}, kTerminal, true},
        {"always into a pipe", {.style = "always"}, kPipe, true},
        {"always into a file", {.style = "always"}, kFile, true},
        {"always beats NO_COLOR", {.style = "always", .no_color = "1"}, kPipe, true},
        {"never on a terminal", with_term({.style = "never"}), kTerminal, false},
        {"never beats CLICOLOR_FORCE", {.style = "never", .clicolor_force = "1"}, kPipe, false},
        {"other style is automatic", with_term({.style = "auto"}), kTerminal, true},
        {"other style is automatic, pipe", with_term({.style = "Always"}), kPipe, false},
        {"NO_COLOR", with_term({.no_color = "1"}), kTerminal, false},
        {"empty NO_COLOR", with_term({.no_color = ""}), kTerminal, true},
        {"NO_COLOR beats CLICOLOR_FORCE", {.no_color = "1", .clicolor_force = "1"}, kPipe, false},
        {"CLICOLOR=0", with_term({.clicolor = "0"}), kTerminal, false},
        {"CLICOLOR=1 off a terminal", with_term({.clicolor = "1"}), kPipe, false},
        {"CLICOLOR_FORCE into a pipe", {.clicolor_force = "1"}, kPipe, true},
        {"CLICOLOR_FORCE beats CLICOLOR=0", {.clicolor = "0", .clicolor_force = "1"}, kPipe, true},
        {"CLICOLOR_FORCE=0", {.clicolor_force = "0"}, kPipe, false},
        {"empty CLICOLOR_FORCE", {.clicolor_force = ""}, kPipe, false},
        {"CLICOLOR_FORCE never into a file", {.clicolor_force = "1"}, kFile, false},
    };
    // The case name is streamed so a failing row is named.
    for (const Case& c : cases) EXPECT_EQ(use_color(c.env, c.output), c.expected) << c.name;
}

}  // namespace
}  // namespace vantorell::log
