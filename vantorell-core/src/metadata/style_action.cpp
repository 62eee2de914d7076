/*
 * Evaluates style actions at a clock time. A failed run or a value of the wrong kind becomes none,
 * so a faulty action only drops out and does not stop the others.
 */
#include "metadata/style_action.h"

namespace vantorell {

std::optional<FormulaValue> StyleAction::evaluate(const ClockTime& time) const {
    auto result = value.evaluate(time);
    if (!result.ok() || result->kind() != kind.wanted()) return std::nullopt;
    return *result;
}

// A formula that runs with no time at all, such as a constant, counts as not needing the time.
bool StyleAction::needs_time() const { return !value.evaluate(std::nullopt).ok(); }

std::vector<std::optional<FormulaValue>> evaluate_style_actions(const std::vector<StyleAction>& actions,
                                                                const ClockTime& time) {
    std::vector<std::optional<FormulaValue>> values;
    values.reserve(actions.size());
    for (const StyleAction& action : actions) values.push_back(action.evaluate(time));
    return values;
}

std::vector<StyleAction> clone_style_actions(const std::vector<StyleAction>& actions) {
    return actions;
}

}  // namespace vantorell
