#pragma once

// Style actions: show, tint or fill some parts of the drawing by a formula.

#include <optional>
#include <string>
#include <vector>

#include "clock_time.h"
#include "metadata/fade_duration.h"
#include "metadata/formula/formula.h"
#include "settings/rgb.h"

namespace vantorell {

struct StyleKind {
    enum class Type { Show, Tint, Fill };

    static StyleKind show() { return StyleKind{Type::Show, {}}; }
    static StyleKind tint(Rgb from) { return StyleKind{Type::Tint, from}; }
    static StyleKind fill() { return StyleKind{Type::Fill, {}}; }

    // Show wants a truth value, Tint and Fill a colour.
    FormulaKind wanted() const { return type == Type::Show ? FormulaKind::Boolean : FormulaKind::Color; }

    Type type = Type::Show;
    Rgb from;  // Tint: the colour the parts are drawn in

    friend bool operator==(const StyleKind&, const StyleKind&) = default;
};

struct StyleAction {
    std::vector<std::string> ids;
    ValueExpression value;  // a truth value for Show, a colour for Tint and Fill
    std::optional<FadeDuration> fade;
    StyleKind kind;

    // The value at that time, or none when it fails or is not of the wanted kind.
    std::optional<FormulaValue> evaluate(const ClockTime& time) const;
    // Whether the value depends on the time: true when it fails without one.
    bool needs_time() const;
};

// One entry per action, in the actions' order.
std::vector<std::optional<FormulaValue>> evaluate_style_actions(const std::vector<StyleAction>& actions,
                                                                const ClockTime& time);

// Copies share the compiled formulas, so copying never compiles.
std::vector<StyleAction> clone_style_actions(const std::vector<StyleAction>& actions);

}  // namespace vantorell
