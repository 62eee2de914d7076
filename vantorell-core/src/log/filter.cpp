/*
 * Turns the filter variable's text into target directives plus an optional RE2 expression, then
 * answers for each record whether it passes. parse splits the expression off at the first slash
 * and parses the comma-separated items. It keeps the last level for a repeated target and sorts
 * the longest target first, so enabled can stop at the first directive that covers the record's
 * target.
 */
#include "log/filter.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <re2/re2.h>

#include "log/utf8.h"

namespace vantorell::log {
namespace {

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Matching is case-insensitive, so "WARN" and "Warn" both give Warn; anything else, empty text
// included, gives nullopt.
std::optional<LevelFilter> parse_level(std::string_view text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "off") return LevelFilter::Off;
    if (lower == "error") return LevelFilter::Error;
    if (lower == "warn") return LevelFilter::Warn;
    if (lower == "info") return LevelFilter::Info;
    if (lower == "debug") return LevelFilter::Debug;
    if (lower == "trace") return LevelFilter::Trace;
    return std::nullopt;
}

// Module paths: identifiers joined by "::".
bool is_target(std::string_view text) {
    // Empty text is no target; any other text made only of letters, digits, '_' and ':' is one.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
    });
}

// "a::b" covers "a::b" (same length) and "a::b::c" (the rest starts with "::"), but not "a::bc",
// whose rest is "c".
bool covers(std::string_view target, std::string_view record_target) {
    return record_target.starts_with(target) &&
           (record_target.size() == target.size() ||
            record_target.substr(target.size()).starts_with("::"));
}

constexpr std::string_view kLevels = "off, error, warn, info, debug or trace";

}  // namespace

Filter::Filter() { directives_.push_back(Directive{std::nullopt, LevelFilter::Error}); }

Filter Filter::parse(std::string_view directives, std::vector<std::string>& problems) {
    Filter filter;
    // The default Error directive is dropped here so that it only comes back when nothing valid is
    // parsed.
    filter.directives_.clear();

    // A regular expression may itself hold "/" or ",": everything after the first "/" is one.
    std::string_view list = directives;
    // "warn/a,b" gives the list "warn" and the expression "a,b"; nothing after the slash sets no
    // expression.
    if (std::size_t slash = directives.find('/'); slash != std::string_view::npos) {
        list = directives.substr(0, slash);
        std::string pattern(directives.substr(slash + 1));
        if (!pattern.empty()) {
            // The default memory budget stands: an expression that needs more fails to
            // compile and is reported like a malformed one. RE2's own error log stays quiet.
            RE2::Options options;
            options.set_log_errors(false);
            auto regex = std::make_shared<const RE2>(pattern, options);
            if (regex->ok()) {
                filter.regex_ = std::move(regex);
            } else {
                problems.push_back(
                    fmt::format("regular expression '{}' ignored: {}", pattern, regex->error()));
            }
        }
    }

    std::vector<Directive> parsed;
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = trim_ascii(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        // Empty items, as in "warn,,info" or a trailing comma, are skipped without a report.
        if (item.empty()) continue;

        std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            // A level is tried first, so "info" is always the bare level, never a target of that
            // name.
            if (std::optional<LevelFilter> level = parse_level(item)) {
                parsed.push_back(Directive{std::nullopt, *level});
            } else if (is_target(item)) {
                parsed.push_back(Directive{std::string(item), LevelFilter::Trace});
            } else {
                problems.push_back(fmt::format(
                    "directive '{}' ignored: it is neither a level ({}) nor a target", item,
                    kLevels));
            }
            continue;
        }
        std::string_view target = trim_ascii(item.substr(0, equals));
        std::string_view level_text = trim_ascii(item.substr(equals + 1));
        // The level text runs from the first '=', so "a=b=c" lands here.
        if (level_text.find('=') != std::string_view::npos) {
            problems.push_back(fmt::format("directive '{}' ignored: more than one '='", item));
        } else if (!is_target(target)) {
            problems.push_back(fmt::format(
                "directive '{}' ignored: '{}' is not a target such as vantorell_core::view", item,
                target));
        } else if (level_text.empty()) {
            // "target=" with nothing after the '=' lets all levels through, like a bare target.
            parsed.push_back(Directive{std::string(target), LevelFilter::Trace});
        } else if (std::optional<LevelFilter> level = parse_level(level_text)) {
            parsed.push_back(Directive{std::string(target), *level});
        } else {
            problems.push_back(fmt::format("directive '{}' ignored: '{}' is not a level ({})",
                                           item, level_text, kLevels));
        }
    }

    // A later directive for the same target replaces an earlier one.
    for (const Directive& d : parsed) {
        // Bare levels match each other as empty targets, so "warn,info" leaves one bare directive
        // at Info.
        auto same = std::find_if(filter.directives_.begin(), filter.directives_.end(),
                                 [&](const Directive& e) { return e.target == d.target; });
        if (same != filter.directives_.end()) {
            same->level = d.level;
        } else {
            filter.directives_.push_back(d);
        }
    }
    // This is reached when every item was empty or malformed, such as "bogus=x"; only errors pass
    // then.
    if (filter.directives_.empty())
        filter.directives_.push_back(Directive{std::nullopt, LevelFilter::Error});
    // The sort is stable, so equal lengths keep their order; the +1 puts every target ahead of the
    // bare level, which sorts last with 0.
    std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                     [](const Directive& a, const Directive& b) {
                         std::size_t la = a.target ? a.target->size() + 1 : 0;
                         std::size_t lb = b.target ? b.target->size() + 1 : 0;
                         return la > lb;
                     });
    return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
    for (const Directive& d : directives_) {
        // The first covering directive is the longest: with "warn,a=trace", Debug from "a::x"
        // passes but Info from "b" does not.
        if (!d.target || covers(*d.target, target))
            return static_cast<int>(level) <= static_cast<int>(d.level);
    }
    return false;
}

bool Filter::matches(std::string_view message) const {
    if (!regex_) return true;
    // This is a partial match, so "tick" matches anywhere in "clock tick 5".
    if (is_valid_utf8(message)) return RE2::PartialMatch(message, *regex_);
    // RE2 reads UTF-8, and a stray byte would match no character: the expression sees the
    // message as its line shows it, with U+FFFD there.
    std::string shown;
    append_valid_utf8(shown, message);
    return RE2::PartialMatch(shown, *regex_);
}

LevelFilter Filter::max_level() const {
    LevelFilter most = LevelFilter::Off;
    // Off is 0, so "warn,a=debug" gives Debug and a lone "off" gives Off.
    for (const Directive& d : directives_)
        most = static_cast<int>(d.level) > static_cast<int>(most) ? d.level : most;
    return most;
}

}  // namespace vantorell::log
