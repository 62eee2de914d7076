/*
 * Turns a digital-clock tag into sprite elements by writing formulas as text and compiling them.
 * read_clock checks that the format formula gives 12 or 24 at midnight, and builds an hour
 * expression that picks $hour12 or $hour by that format. read_part maps each child tag's name to a
 * digit formula and compiles it; for ampm it also builds a show action driven by the same 12-hour
 * condition. handle_digital_clock walks the children in order and appends what each part yields,
 * warning and skipping on failure.
 */
#include "metadata/digital_clock.h"

#include <fmt/format.h>

#include <array>

#include "log/log.h"
#include "metadata/metadata_tags.h"
#include "metadata/parser_target.h"
#include "metadata/tag_attributes.h"

namespace vantorell {

namespace {

// Used when the tag has no format attribute, which gives a 24-hour clock.
constexpr std::string_view DEFAULT_FORMAT = "24";
constexpr std::string_view AMPM_PART = "ampm";

struct DigitalClock {
    std::string condition;  // true while the format gives 12
    std::string hour;       // $hour12 or $hour, by the format
    std::optional<FadeDuration> fade;
};

// The generated formula of a part, or none for a name that is no part.
std::optional<std::string> part_formula(std::string_view part, const DigitalClock& clock) {
    struct Part {
        std::string_view name;
        bool after_hour;  // the formula is the hour text followed by `formula`
        std::string_view formula;
    };
    static constexpr std::array<Part, 7> PARTS = {{
        {"hour1", true, " / 10"},
        {"hour2", true, " % 10"},
        {"minute1", false, "$minute / 10"},
        {"minute2", false, "$minute % 10"},
        {"second1", false, "$second / 10"},
        {"second2", false, "$second % 10"},
        {AMPM_PART, false, "$hour / 12"},
    }};
    for (const Part& p : PARTS) {
        // Under the format "12", hour1 becomes "if((12) == 12, $hour12, $hour) / 10" and minute2
        // becomes "$minute % 10".
        if (p.name == part) return (p.after_hour ? clock.hour : std::string()) + std::string(p.formula);
    }
    return std::nullopt;
}

Result<DigitalClock> read_clock(const xml::Document& doc, xml::NodeId tag,
                                const FormulaOptions& options) {
    const std::string_view format = doc.attribute_value(tag, "format").value_or(DEFAULT_FORMAT);
    auto compiled = compile_at_midnight(format, options);
    if (!compiled.ok()) return std::move(compiled).take_error();
    const auto hours = compiled->second.as_number();
    // Only exactly 12 or 24 pass; a result that is no number, or any other number, drops the whole
    // tag.
    if (!hours || (*hours != 12.0 && *hours != 24.0)) {
        return make_error(fmt::format("format '{}' must give 12 or 24", format));
    }
    auto fade = parse_fade(doc, tag);
    if (!fade.ok()) return std::move(fade).take_error();
    DigitalClock clock;
    // The format stays as text wrapped in parentheses, so it is evaluated again inside every
    // generated formula rather than fixed here.
    clock.condition = fmt::format("({}) == 12", format);
    clock.hour = fmt::format("if({}, $hour12, $hour)", clock.condition);
    clock.fade = *fade;
    return clock;
}

struct PartProducts {
    ClockElement element;
    std::optional<StyleAction> ampm_action;
};

Result<PartProducts> read_part(const xml::Document& doc, xml::NodeId part, const DigitalClock& clock,
                               const FormulaOptions& options) {
    const std::string_view name = doc.node(part).local_name;
    const auto formula = part_formula(name, clock);
    if (!formula) return make_error("unknown part");
    auto ids = parse_ids(doc, part);
    if (!ids.ok()) return std::move(ids).take_error();
    // A part drives one group, so several ids are refused.
    if (ids->size() > 1) return make_error("it is one group, id names several");
    auto own_fade = parse_fade(doc, part);
    if (!own_fade.ok()) return std::move(own_fade).take_error();
    // The part's own fade applies only when it writes a fade attribute; otherwise the tag's fade
    // carries down. parse_fade still runs first, so a faulty part fade fails the part.
    const std::optional<FadeDuration> fade = doc.attribute_value(part, "fade") ? *own_fade : clock.fade;
    auto value = ValueExpression::create(*formula, options);
    if (!value.ok()) return std::move(value).take_error();
    auto glyphs = glyph_placement_from(doc.attribute_value(part, "glyphs"),
                                       doc.attribute_value(part, "at"), fade);
    if (!glyphs.ok()) return std::move(glyphs).take_error();

    PartProducts products{
        ClockElement{ids->front(),
                     ElementTransform{ElementTransform::Sprite{std::move(*value), std::move(*glyphs)}}},
        std::nullopt};
    // The ampm sprite also gets a show action on the same group, whose condition is the 12-hour
    // test of the format.
    if (name == AMPM_PART) {
        auto shown = ValueExpression::create(clock.condition, options);
        if (!shown.ok()) return std::move(shown).take_error();
        products.ampm_action = StyleAction{{ids->front()}, std::move(*shown), fade, StyleKind::show()};
    }
    return products;
}

}  // namespace

void handle_digital_clock(const xml::Document& doc, xml::NodeId tag, const FormulaOptions& options,
                          ClockMetadata& metadata) {
    const std::string_view tag_name = doc.node(tag).local_name;
    auto clock = read_clock(doc, tag, options);
    if (!clock.ok()) {
        log::warn(PARSER_TARGET, "<{}{}> ignored: {}", tag_name, tag_id_part(doc, tag), clock.error());
        return;
    }
    // Children are read in document order, so elements keep tag order; nodes that are not elements
    // are skipped.
    for (xml::NodeId part = doc.node(tag).first_child; part != xml::NO_NODE;
         part = doc.node(part).next_sibling) {
        if (doc.node(part).kind != xml::NodeKind::Element) continue;
        auto products = read_part(doc, part, *clock, options);
        if (!products.ok()) {
            log::warn(PARSER_TARGET, "<{}><{}{}> ignored: {}", tag_name, doc.node(part).local_name,
                      tag_id_part(doc, part), products.error());
            continue;
        }
        // Nothing is appended until the whole part has compiled, so a failing part leaves the
        // metadata unchanged.
        metadata.elements.push_back(std::move(products->element));
        if (products->ampm_action) metadata.style_actions.push_back(std::move(*products->ampm_action));
    }
}

}  // namespace vantorell
