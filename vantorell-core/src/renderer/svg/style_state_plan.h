#pragma once

// The pure steps of building a look from evaluated style values: which fades count, which
// parts are hidden or recoloured, and what the background leaves out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/clock_element.h"
#include "metadata/fade_duration.h"
#include "metadata/formula/formula.h"
#include "metadata/style_action.h"
#include "svg/recolor.h"

namespace vantorell::renderer {

// Both absent, or the same kind with equal contents (a NaN number equals nothing).
bool style_values_equal(const std::optional<FormulaValue>& a, const std::optional<FormulaValue>& b);

// The longest fade among the actions whose value changed; none when no changed action fades.
std::optional<FadeDuration> longest_changed_fade(
    const std::vector<StyleAction>& actions,
    const std::vector<std::optional<FormulaValue>>& old_values,
    const std::vector<std::optional<FormulaValue>>& new_values);

struct RecolorPlan {
    std::vector<std::string> hidden_ids;        // in action order
    std::vector<svg::RecolorRequest> requests;  // in action order
};

RecolorPlan build_recolor_plan(const std::vector<StyleAction>& actions,
                               const std::vector<std::optional<FormulaValue>>& values);

// The ids that the element takes out of the background.
std::vector<std::string> element_ids(const ClockElement& element);

// The recoloured face without every moving part and every hidden part; the whole face, with
// a warning, when they cannot be cut out.
std::string build_background_svg(std::string_view svg, const std::vector<ClockElement>& elements,
                                 const std::vector<std::string>& hidden_ids);

// The elements whose id is not hidden, order kept.
std::vector<ClockElement> remove_hidden_elements(std::vector<ClockElement> elements,
                                                 const std::vector<std::string>& hidden_ids);

}  // namespace vantorell::renderer
