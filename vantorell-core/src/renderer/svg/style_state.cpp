/*
 * Turns a clock's style and size formulas into a new look only when their results change.
 * StyleState keeps the loaded face and metadata, plus the values and size that drew the current
 * look. evaluate computes fresh values, compares them with the stored ones, and returns nullopt
 * when nothing changed. Otherwise it recolours the face, cuts the moving and hidden parts out of a
 * background copy, and lists the visible elements. clear_last_values makes the next call build a
 * look again.
 */
#include "renderer/svg/style_state.h"

#include "renderer/svg/style_state_plan.h"
#include "svg/recolor.h"

namespace vantorell::renderer {
namespace {

// Lists of different lengths count as changed. Items are compared with style_values_equal, so a
// NaN item always counts as changed.
bool same_values(const StyleValues& a, const StyleValues& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!style_values_equal(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace

StyleState::StyleState(std::string svg, ClockMetadata metadata)
    : svg_(std::move(svg)),
      metadata_(std::move(metadata)),
      needs_time_(metadata_.style_needs_time()) {}

StyleEvaluation StyleState::evaluate(const ClockTime& time) {
    // Once a look exists and no formula reads the time, the values cannot change, so nothing is
    // evaluated until clear_last_values.
    if (last_values_ && !needs_time_) return std::optional<StyledClock>();

    StyleValues values = evaluate_style_actions(metadata_.style_actions, time);
    const float size = metadata_.size_fraction(time).value_or(DEFAULT_CLOCK_SIZE);

    std::optional<FadeDuration> fade;
    if (last_values_) {
        // Float equality on purpose: a NaN size would count as changed (size_fraction never
        // gives one).
        if (last_size_ == size && same_values(*last_values_, values))
            return std::optional<StyledClock>();
        // A fade is computed only when there are earlier values to compare, so the first look
        // never fades.
        fade = longest_changed_fade(metadata_.style_actions, *last_values_, values);
    }
    last_values_ = values;
    last_size_ = size;

    RecolorPlan plan = build_recolor_plan(metadata_.style_actions, values);
    auto recoloured = svg::recolor_svg(svg_, plan.requests);
    if (!recoloured.ok()) return std::move(recoloured).take_error();

    StyledClock styled;
    // Every metadata element is cut out here, hidden ones included, along with the plan's hidden
    // ids.
    styled.background_svg = build_background_svg(*recoloured, metadata_.elements, plan.hidden_ids);
    // The elements are cloned because metadata_ must stay whole for later evaluations.
    styled.elements =
        remove_hidden_elements(clone_clock_elements(metadata_.elements), plan.hidden_ids);
    // The recoloured text is moved only after the background has been built from it.
    styled.svg = std::move(recoloured).value();
    styled.fade = fade;
    styled.size = size;
    styled.hidden_ids = std::move(plan.hidden_ids);
    return std::optional<StyledClock>(std::move(styled));
}

}  // namespace vantorell::renderer
