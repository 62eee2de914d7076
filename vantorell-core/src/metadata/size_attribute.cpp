/*
 * Reads the face's size attribute into a formula. The text is trimmed, a trailing percent sign is
 * dropped, and the rest is compiled and run at midnight, where it must give a number. Any failure
 * becomes a warning and the default size. A number outside the size range only warns, and the
 * expression is kept.
 */
#include "metadata/size_attribute.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "log/log.h"
#include "metadata/clock_metadata.h"
#include "metadata/metadata_walk.h"
#include "metadata/parser_target.h"

namespace vantorell {

namespace {

Result<ValueExpression> size_formula(std::string_view written, const FormulaOptions& options) {
    std::string_view text = trim_unicode_whitespace(written);
    // Only one percent sign is dropped: `  150% ` becomes `150`, while `150%%` is handed to the
    // compiler with a `%` still on it.
    if (text.ends_with('%')) text.remove_suffix(1);
    auto expression = ValueExpression::create(text, options);
    if (!expression.ok()) return std::move(expression).take_error();
    const auto midnight = expression->evaluate(ClockTime::midnight());
    if (!midnight.ok()) return make_error(midnight.error());
    const auto percent = midnight->as_number();
    if (!percent) {
        return make_error(fmt::format("size '{}' must give a number of percent, it gives {}", written,
                                      midnight->kind_name()));
    }
    // NaN fails every comparison, so it is tested for separately to get the same warning.
    if (std::isnan(*percent) || *percent < SIZE_MIN_PERCENT || *percent > SIZE_MAX_PERCENT) {
        log::warn(PARSER_TARGET, "Size {}% at midnight is taken as the nearest of {}% and {}%",
                  format_percent(*percent), format_percent(SIZE_MIN_PERCENT),
                  format_percent(SIZE_MAX_PERCENT));
    }
    return expression;
}

}  // namespace

std::string format_percent(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];
    // Fixed notation never writes an exponent, so 1e20 comes out as 100000000000000000000.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

std::optional<ValueExpression> parse_size(const xml::Document& doc, const FormulaOptions& options) {
    // Only the first metadata element's size is read; a size on a later one is never looked at.
    const xml::NodeId metadata = first_metadata_element(doc);
    if (metadata == xml::NO_NODE) return std::nullopt;
    const auto written = doc.attribute_value(metadata, "size");
    if (!written) return std::nullopt;
    auto expression = size_formula(*written, options);
    if (!expression.ok()) {
        log::warn(PARSER_TARGET, "Default size used: {}", expression.error());
        return std::nullopt;
    }
    return std::move(expression).value();
}

}  // namespace vantorell
