/*
 * Pure helpers that turn evaluated style values into the parts of a new look. Values are matched
 * to style actions by index. longest_changed_fade and build_recolor_plan walk the actions side by
 * side with the values. build_background_svg uses element_ids to gather every id that a moving
 * part takes out of the face, then cuts those ids and the hidden ones from the SVG.
 * remove_hidden_elements drops the elements whose own id is hidden.
 */
#include "renderer/svg/style_state_plan.h"

#include <algorithm>

#include "log/log.h"
#include "svg/text_surgery.h"

namespace vantorell::renderer {
namespace {

constexpr std::string_view TARGET = "vantorell_core::renderer::svg::renderer";

}  // namespace

bool style_values_equal(const std::optional<FormulaValue>& a,
                        const std::optional<FormulaValue>& b) {
    // When either value is absent, they are equal only if both are absent.
    if (!a || !b) return !a && !b;
    // FormulaValue compares numbers as doubles: a NaN equals nothing.
    return *a == *b;
}

std::optional<FadeDuration> longest_changed_fade(
    const std::vector<StyleAction>& actions,
    const std::vector<std::optional<FormulaValue>>& old_values,
    const std::vector<std::optional<FormulaValue>>& new_values) {
    std::optional<FadeDuration> longest;
    // Taking the shortest of the three lists means extra actions or values are ignored, never read
    // past the end.
    const std::size_t count = std::min({actions.size(), old_values.size(), new_values.size()});
    for (std::size_t i = 0; i < count; ++i) {
        if (style_values_equal(old_values[i], new_values[i])) continue;
        const auto& fade = actions[i].fade;
        // On a tie the later action's fade is kept. Example: changed actions fading for 0.3 s and
        // 0.5 s give 0.5 s, while an unchanged action's longer fade is ignored.
        if (fade && (!longest || *fade >= *longest)) longest = fade;
    }
    return longest;
}

RecolorPlan build_recolor_plan(const std::vector<StyleAction>& actions,
                               const std::vector<std::optional<FormulaValue>>& values) {
    RecolorPlan plan;
    const std::size_t count = std::min(actions.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const StyleAction& action = actions[i];
        const std::optional<FormulaValue>& value = values[i];
        // An absent value leaves its action with no effect at all.
        if (!value) continue;
        switch (action.kind.type) {
        case StyleKind::Type::Show:
            // Only a value that reads as false hides the ids. True, or a value that is not a bool,
            // leaves them shown.
            if (value->as_bool() == std::optional<bool>(false)) {
                plan.hidden_ids.insert(plan.hidden_ids.end(), action.ids.begin(), action.ids.end());
            }
            break;
        case StyleKind::Type::Tint:
            if (const auto colour = value->as_color()) {
                // A Tint request carries false, the action's `from` colour and the new colour. A
                // Fill request (below) carries true and the colour. A value that is not a colour
                // adds no request.
                plan.requests.push_back(
                    svg::RecolorRequest{action.ids, false, action.kind.from, *colour});
            }
            break;
        case StyleKind::Type::Fill:
            if (const auto colour = value->as_color()) {
                plan.requests.push_back(svg::RecolorRequest{action.ids, true, *colour, {}});
            }
            break;
        }
    }
    return plan;
}

std::vector<std::string> element_ids(const ClockElement& element) {
    std::vector<std::string> ids{element.id};
    // A hand also takes out its pivot, if it has one. An element of any kind other than a hand or
    // sprite takes out only its own id.
    if (const auto* rotate = element.transform.rotate()) {
        if (rotate->pivot) ids.push_back(*rotate->pivot);
    } else if (const auto* sprite = element.transform.sprite()) {
        // A glyph sprite takes out every glyph id under its prefix plus its marker. A plain sprite
        // takes out the glyph ids derived from its own id.
        if (sprite->glyphs) {
            for (std::string& id : svg::glyph_ids(sprite->glyphs->prefix))
                ids.push_back(std::move(id));
            ids.push_back(sprite->glyphs->marker);
        } else {
            for (std::string& id : svg::glyph_ids(element.id)) ids.push_back(std::move(id));
        }
    }
    return ids;
}

std::string build_background_svg(std::string_view svg, const std::vector<ClockElement>& elements,
                                 const std::vector<std::string>& hidden_ids) {
    std::vector<std::string> ids;
    for (const ClockElement& element : elements) {
        for (std::string& id : element_ids(element)) ids.push_back(std::move(id));
    }
    // Hidden ids are appended so that hidden parts also leave the background.
    ids.insert(ids.end(), hidden_ids.begin(), hidden_ids.end());
    auto cut = svg::remove_elements(svg, ids);
    // If the cut fails, the moving parts stay in the background image as well.
    if (!cut.ok()) {
        log::warn(TARGET, "Clock elements stay in the background: {}", cut.error());
        return std::string(svg);
    }
    return std::move(cut).value();
}

std::vector<ClockElement> remove_hidden_elements(std::vector<ClockElement> elements,
                                                 const std::vector<std::string>& hidden_ids) {
    // Only an exact match on the element's own id removes it. Hiding just its pivot or glyph ids
    // does not.
    std::erase_if(elements, [&](const ClockElement& element) {
        return std::find(hidden_ids.begin(), hidden_ids.end(), element.id) != hidden_ids.end();
    });
    return elements;
}

}  // namespace vantorell::renderer
