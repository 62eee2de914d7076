/*
 * Turns each child tag of the metadata into a style action, a moving part or a logged warning; no
 * tag ever fails the parse. handle_tag dispatches by local name, and the builders check attributes
 * in a fixed order and return the first error, which warn_ignored prints with the tag name and id.
 * Every value formula goes through compile_at_midnight, so a formula that cannot compile or run at
 * midnight never reaches the metadata. Its midnight result is used to check the formula's kind
 * before the tag is accepted.
 */
#include "metadata/metadata_tags.h"

#include <fmt/format.h>

#include "log/log.h"
#include "metadata/digital_clock.h"
#include "metadata/parser_target.h"
#include "metadata/tag_attributes.h"

namespace vantorell {

namespace {

constexpr std::string_view OLD_FORMAT_REASON =
    "the old format: the action is now the tag, such as <rotate id=\"...\" value=\"...\"/>, see "
    "the description of the clock face format";

// Only called with show, tint or fill, so any other name here is tint. A tint whose from is absent
// or not a colour is rejected.
Result<StyleKind> style_kind(const xml::Document& doc, xml::NodeId tag, std::string_view name) {
    if (name == "show") return StyleKind::show();
    if (name == "fill") return StyleKind::fill();
    const auto from = doc.attribute_value(tag, "from");
    const auto color = from ? parse_color(*from) : std::nullopt;
    if (!color) return make_error("tint needs from, the color the parts are drawn in, as #rrggbb");
    return StyleKind::tint(*color);
}

// The `value` formula with its value at midnight.
Result<std::pair<ValueExpression, FormulaValue>> tag_value(const xml::Document& doc, xml::NodeId tag,
                                                           const FormulaOptions& options) {
    const auto written = doc.attribute_value(tag, "value");
    if (!written) return make_error("it needs value");
    return compile_at_midnight(*written, options);
}

// Checks run in this order: ids, kind, value, the kind of the value at midnight, fade. For
// example, a tint with ids and a valid from whose value gives a truth value fails on the kind
// check, and its fade is never read.
Result<StyleAction> style_action(const xml::Document& doc, xml::NodeId tag, std::string_view name,
                                 const FormulaOptions& options) {
    auto ids = parse_ids(doc, tag);
    if (!ids.ok()) return std::move(ids).take_error();
    auto kind = style_kind(doc, tag, name);
    if (!kind.ok()) return std::move(kind).take_error();
    auto value = tag_value(doc, tag, options);
    if (!value.ok()) return std::move(value).take_error();
    const FormulaValue& midnight = value->second;
    if (midnight.kind() != kind->wanted()) {
        return make_error(fmt::format("value must be {}, it is {}",
                                      FORMULA_KIND_NAMES[static_cast<std::size_t>(kind->wanted())],
                                      midnight.kind_name()));
    }
    auto fade = parse_fade(doc, tag);
    if (!fade.ok()) return std::move(fade).take_error();
    return StyleAction{std::move(*ids), std::move(value->first), *fade, *kind};
}

// Only called with text, rotate or sprite, so any other name here is a sprite. The pivot is kept
// as a name, which the marker phase later turns into a centre.
Result<ElementTransform> transform_of(const xml::Document& doc, xml::NodeId tag,
                                      std::string_view name, ValueExpression value) {
    if (name == "text") return ElementTransform{ElementTransform::Text{std::move(value)}};
    if (name == "rotate") {
        auto center = parse_center(doc, tag);
        if (!center.ok()) return std::move(center).take_error();
        std::optional<std::string> pivot;
        if (const auto written = doc.attribute_value(tag, "pivot")) pivot = std::string(*written);
        return ElementTransform{ElementTransform::Rotate{std::move(value), *center, std::move(pivot)}};
    }
    auto glyphs = parse_glyph_placement(doc, tag);
    if (!glyphs.ok()) return std::move(glyphs).take_error();
    return ElementTransform{ElementTransform::Sprite{std::move(value), std::move(*glyphs)}};
}

// parse_ids never returns an empty list, so front() always has an element, and more than one id is
// rejected. A truth value passes, since ValueExpression::number maps it to 1 or 0; only a colour
// is refused.
Result<ClockElement> moving_part(const xml::Document& doc, xml::NodeId tag, std::string_view name,
                                 const FormulaOptions& options) {
    auto ids = parse_ids(doc, tag);
    if (!ids.ok()) return std::move(ids).take_error();
    if (ids->size() > 1) return make_error("it moves one group, id names several");
    auto value = tag_value(doc, tag, options);
    if (!value.ok()) return std::move(value).take_error();
    if (value->second.kind() == FormulaKind::Color) {
        return make_error(
            fmt::format("formula '{}' gives a color, not a number", value->first.source()));
    }
    auto transform = transform_of(doc, tag, name, std::move(value->first));
    if (!transform.ok()) return std::move(transform).take_error();
    return ClockElement{std::move(ids->front()), std::move(*transform)};
}

// Logs, for example, `<rotate id="hand"> ignored: it needs value`.
void warn_ignored(const xml::Document& doc, xml::NodeId tag, std::string_view reason) {
    log::warn(PARSER_TARGET, "<{}{}> ignored: {}", doc.node(tag).local_name, tag_id_part(doc, tag),
              reason);
}

}  // namespace

// ValueExpression::create has already run the formula once at midnight and dropped the result.
// This second run keeps the value for the caller's kind checks.
Result<std::pair<ValueExpression, FormulaValue>> compile_at_midnight(
    std::string_view text, const FormulaOptions& options) {
    auto expression = ValueExpression::create(text, options);
    if (!expression.ok()) return std::move(expression).take_error();
    auto midnight = expression->evaluate(ClockTime::midnight());
    if (!midnight.ok()) return std::move(midnight).take_error();
    return std::pair<ValueExpression, FormulaValue>(std::move(*expression), *midnight);
}

void handle_tag(const xml::Document& doc, xml::NodeId tag, const FormulaOptions& options,
                ClockMetadata& metadata) {
    const std::string_view name = doc.node(tag).local_name;
    // Option tags are read before the walk, by declared_options in parse_metadata, so here they
    // are passed over without a warning.
    if (name == "option") return;
    if (name == "digital-clock") {
        handle_digital_clock(doc, tag, options, metadata);
        return;
    }
    if (name == "show" || name == "tint" || name == "fill") {
        auto action = style_action(doc, tag, name, options);
        if (action.ok()) {
            metadata.style_actions.push_back(std::move(*action));
        } else {
            warn_ignored(doc, tag, action.error());
        }
        return;
    }
    if (name == "text" || name == "rotate" || name == "sprite") {
        auto element = moving_part(doc, tag, name, options);
        if (element.ok()) {
            metadata.elements.push_back(std::move(*element));
        } else {
            warn_ignored(doc, tag, element.error());
        }
        return;
    }
    // The old `element` tag gets a warning that describes the new format; any other name is an
    // unknown tag.
    warn_ignored(doc, tag, name == "element" ? OLD_FORMAT_REASON : "unknown tag");
}

}  // namespace vantorell
