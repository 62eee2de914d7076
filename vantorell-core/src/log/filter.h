#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.h"

namespace re2 {
class RE2;
}

namespace vantorell::log {

// The most verbose level a directive lets through; Off lets nothing through.
enum class LevelFilter { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Which records are written, from directives such as "warn,vantorell_core::view=trace/tick":
// a comma-separated list of `level`, `target` (all levels) or `target=level`, optionally
// followed by "/" and a regular expression in RE2 syntax that the message must contain a
// match of (RE2 takes time linear in the message and never recurses, whatever the message's
// length). A target covers itself and the module paths below it ("a::b" covers "a::b::c",
// not "a::bc"); the longest covering target decides, a bare level decides for the rest.
// Without any valid directive only errors pass.
class Filter {
public:
    // Parses the filter variable's text. Each malformed directive, and a malformed regular
    // expression or one too large to compile, is described in problems and left out.
    static Filter parse(std::string_view directives, std::vector<std::string>& problems);
    static Filter errors_only() { return Filter(); }

    bool enabled(Level level, std::string_view target) const;
    // Whether the message passes the regular expression (always, when there is none).
    bool matches(std::string_view message) const;
    // The most verbose level that any target may log at.
    LevelFilter max_level() const;

private:
    struct Directive {
        std::optional<std::string> target;  // none: every target
        LevelFilter level;
    };
    Filter();

    std::vector<Directive> directives_;  // longest target first, bare level last
    std::shared_ptr<const re2::RE2> regex_;  // none: every message
};

}  // namespace vantorell::log
