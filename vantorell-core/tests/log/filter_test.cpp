/*
 * Tests Filter::parse, which reads comma-separated directives and reports malformed ones into a
 * problems vector, skipping them instead of failing. A directive is a bare level, a target, or
 * target=level. A "/" starts a regular expression that runs to the end of the text. enabled(level,
 * target) is decided by the longest covering target, and matches(message) searches the message
 * with the expression. When no directive is valid, the filter lets only errors through, like
 * errors_only().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/filter.h"

namespace vantorell::log {
namespace {

// Each row gives directive text, a record's level and target, and whether enabled() must allow it.
struct Case {
    const char* directives;
    Level level;
    const char* target;
    bool expected;
};

// Rows are parsed independently, and none of them may report a problem. The off directive for a
// target blocks even errors there. A target it does not cover, such as vantorell_core::svgx, falls
// back to the bare trace level.
TEST(Filter, LevelsTargetsAndLongestMatch) {
    const Case cases[] = {
        // A bare level applies to every target.
        {"warn", Level::Warn, "vantorell_core::view", true},
        {"warn", Level::Info, "vantorell_core::view", false},
        {"warn", Level::Error, "", true},
        {"TRACE", Level::Trace, "x", true},  // level names in any case
        {"off", Level::Error, "x", false},
        // A target covers itself and the module paths below it, not longer names.
        {"vantorell_core::svg=debug", Level::Debug, "vantorell_core::svg", true},
        {"vantorell_core::svg=debug", Level::Debug, "vantorell_core::svg::raster", true},
        {"vantorell_core::svg=debug", Level::Debug, "vantorell_core::svgx", false},
        {"vantorell_core::svg=debug", Level::Trace, "vantorell_core::svg", false},
        {"vantorell_core::svg=debug", Level::Debug, "vantorell_core", false},
        // Targets no directive covers get nothing, not even errors, once a target is named.
        {"vantorell_core::svg=debug", Level::Error, "vantorell_core::view", false},
        // A bare target means every level.
        {"vantorell_core::view", Level::Trace, "vantorell_core::view::x", true},
        {"vantorell_core::view=", Level::Trace, "vantorell_core::view", true},
        // The longest covering target decides, whatever the order.
        {"vantorell_core=error,vantorell_core::svg=trace", Level::Trace, "vantorell_core::svg::a", true},
        {"vantorell_core::svg=trace,vantorell_core=error", Level::Trace, "vantorell_core::svg::a", true},
        {"vantorell_core::svg=trace,vantorell_core=error", Level::Warn, "vantorell_core::view", false},
        {"trace,vantorell_core::svg=off", Level::Error, "vantorell_core::svg", false},
        {"trace,vantorell_core::svg=off", Level::Trace, "vantorell_core::svgx", true},
        {"info,vantorell_core::view=trace", Level::Debug, "vantorell_core::app", false},
        {"info,vantorell_core::view=trace", Level::Info, "vantorell_core::app", true},
        // The later directive for the same target wins.
        {"debug,error", Level::Debug, "x", false},
        {"a=trace,a=warn", Level::Info, "a", false},
        // Blanks and empty items are harmless.
        {" debug , ,", Level::Debug, "x", true},
        {"a = info", Level::Info, "a::b", true},
    };
    // Each row uses a fresh problems vector, so reports from one row cannot be blamed on the next.
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        Filter filter = Filter::parse(c.directives, problems);
        EXPECT_EQ(filter.enabled(c.level, c.target), c.expected)
            << "directives '" << c.directives << "', level " << static_cast<int>(c.level) << ", target '"
            << c.target << "'";
        EXPECT_TRUE(problems.empty()) << c.directives;
    }
}

// None of these texts holds a valid directive, not even the one that is only an expression. Each
// therefore falls back to errors only: Error passes and Warn does not.
TEST(Filter, ErrorsOnlyByDefaultAndWhenNoDirectiveIsValid) {
    for (const char* directives : {"", ",", "bad target", "x=loud", "/only-a-regex"}) {
        std::vector<std::string> problems;
        Filter filter = Filter::parse(directives, problems);
        EXPECT_TRUE(filter.enabled(Level::Error, "vantorell_core::view")) << directives;
        EXPECT_FALSE(filter.enabled(Level::Warn, "vantorell_core::view")) << directives;
    }
    EXPECT_TRUE(Filter::errors_only().enabled(Level::Error, "a"));
    EXPECT_FALSE(Filter::errors_only().enabled(Level::Warn, "a"));
}

// Reports come in directive order, each quoting the whole directive. Only the bare info directive
// survives.
TEST(Filter, MalformedDirectivesAreReportedAndSkipped) {
    std::vector<std::string> problems;
    Filter filter =
        Filter::parse("vantorell_core::view=loud,a=b=c,=debug,bad target,info,x.y=warn", problems);
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "directive 'vantorell_core::view=loud' ignored: 'loud' is not a level (off, "
                  "error, warn, info, debug or trace)",
                  "directive 'a=b=c' ignored: more than one '='",
                  "directive '=debug' ignored: '' is not a target such as vantorell_core::view",
                  "directive 'bad target' ignored: it is neither a level (off, error, warn, info, "
                  "debug or trace) nor a target",
                  "directive 'x.y=warn' ignored: 'x.y' is not a target such as "
                  "vantorell_core::view",
              }));
    // The valid directive still applies.
    EXPECT_TRUE(filter.enabled(Level::Info, "vantorell_core::view"));
    // Debug is more verbose than info, so it stays off.
    EXPECT_FALSE(filter.enabled(Level::Debug, "vantorell_core::view"));
}

// The expression is searched for anywhere in the message. ^ and $ anchor only at the ends of the
// whole message, not at line breaks, and a dot matches neither a line feed nor more than one
// character. A dot covers one whole UTF-8 character, or a single byte that starts none. Patterns
// like (a+)+b over the 1 MB run must finish, so matching cannot backtrack exponentially.
TEST(Filter, RegexMustMatchSomewhereInTheMessage) {
    // 1 << 20 is 1048576 bytes of 'a'.
    const std::string long_run(1 << 20, 'a');  // 1 MB
    struct RegexCase {
        const char* expression;
        std::string message;
        bool matches;
    };
    const RegexCase cases[] = {
        // Searched anywhere in the message.
        {"took [0-9]+ ms", "prepare: raster took 12 ms", true},
        {"took [0-9]+ ms", "prepare: total 12 ms", false},
        {"rendered", "First frame rendered 2ms after start", true},
        // Anchors hold at the ends of the whole message.
        {"^First", "First frame rendered", true},
        {"^frame", "First frame rendered", false},
        {"rendered$", "First frame rendered", true},
        {"frame$", "First frame rendered", false},
        {"^second", "first\nsecond", false},
        {"a.b", "a\nb", false},  // a dot stops at a line feed
        // Classes, word boundaries, case.
        {"\\d+x\\d+", "Rendering full size background 1152x720...", true},
        {"[[:upper:]]{3}", "GPU adapter", true},
        {"\\bview\\b", "vantorell_core::view x", true},
        {"\\bview\\b", "overview", false},
        {"(?i)first FRAME", "First frame rendered", true},
        // A dot is one character, also where the message has a byte that starts none.
        {"r.sum.$", "r\xC3\xA9sum\xC3\xA9", true},
        {"a.b", "a\xFF" "b", true},
        // Long messages: linear time, no recursion.
        {".*x", long_run + "x", true},
        {".*x", long_run, false},
        {"a.*b", long_run + "b", true},
        {"(a+)+b", long_run, false},
        {"(a+)+b", long_run + "b", true},
    };
    for (const RegexCase& c : cases) {
        std::vector<std::string> problems;
        // The "debug/" prefix supplies a valid level, so each expression is exactly the text after
        // the first slash.
        Filter filter = Filter::parse(std::string("debug/") + c.expression, problems);
        EXPECT_TRUE(problems.empty()) << c.expression;
        EXPECT_EQ(filter.matches(c.message), c.matches)
            << "expression '" << c.expression << "', message '" << c.message.substr(0, 60) << "'";
    }
}

TEST(Filter, EverythingAfterTheFirstSlashIsTheRegex) {
    std::vector<std::string> problems;
    // Commas and slashes included.
    Filter filter = Filter::parse("info/a,b/c", problems);
    EXPECT_TRUE(problems.empty());
    // "x a,b/c y" contains the whole expression "a,b/c", while "a,b" does not.
    EXPECT_TRUE(filter.matches("x a,b/c y"));
    EXPECT_FALSE(filter.matches("a,b"));
    // The level part before the slash still applies: info passes, debug does not.
    EXPECT_FALSE(filter.enabled(Level::Debug, "x"));
    EXPECT_TRUE(filter.enabled(Level::Info, "x"));

    // No expression: every message.
    filter = Filter::parse("info/", problems);
    // The reused vector stays empty because "info/" reports nothing.
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(filter.matches("anything"));
}

// A malformed expression is reported with the expression and the engine's reason, then treated as
// absent. The filter then matches every message, and its level part still holds.
TEST(Filter, MalformedRegexIsReportedAndIgnored) {
    const std::pair<const char*, const char*> cases[] = {
        {"(unclosed", "regular expression '(unclosed' ignored: missing ): (unclosed"},
        {"a**", "regular expression 'a**' ignored: bad repetition operator: **"},
        {"(?=x)", "regular expression '(?=x)' ignored: invalid perl operator: (?="},
        // Compiles past the memory budget.
        {"\\pL{1000}", "regular expression '\\pL{1000}' ignored: pattern too large - compile failed"},
    };
    for (const auto& [expression, report] : cases) {
        std::vector<std::string> problems;
        Filter filter = Filter::parse(std::string("debug/") + expression, problems);
        EXPECT_EQ(problems, std::vector<std::string>{report});
        EXPECT_TRUE(filter.matches("any message")) << expression;
        EXPECT_TRUE(filter.enabled(Level::Debug, "x")) << expression;
    }
}

// max_level is the most verbose level any directive allows. In "warn,a::b=debug" that is Debug. A
// bare target such as "a" means every level, so Trace. errors_only() gives Error, and "off" gives
// Off.
TEST(Filter, MaxLevelIsTheMostVerboseDirective) {
    std::vector<std::string> problems;
    EXPECT_EQ(Filter::errors_only().max_level(), LevelFilter::Error);
    EXPECT_EQ(Filter::parse("off", problems).max_level(), LevelFilter::Off);
    EXPECT_EQ(Filter::parse("warn,a::b=debug", problems).max_level(), LevelFilter::Debug);
    EXPECT_EQ(Filter::parse("a", problems).max_level(), LevelFilter::Trace);
}

}  // namespace
}  // namespace vantorell::log
