/*
 * Wraps a compiled formula together with its source text, so that compile and runtime errors name
 * the formula. The result variant is read by its alternative index: number, truth value, colour.
 */
#include <fmt/format.h>

#include "metadata/formula/formula.h"

namespace vantorell {

std::optional<double> FormulaValue::as_number() const {
    if (const double* v = std::get_if<0>(&payload_)) return *v;
    return std::nullopt;
}

std::optional<bool> FormulaValue::as_bool() const {
    if (const bool* v = std::get_if<1>(&payload_)) return *v;
    return std::nullopt;
}

std::optional<Rgb> FormulaValue::as_color() const {
    if (const Rgb* v = std::get_if<2>(&payload_)) return *v;
    return std::nullopt;
}

// Compilation is checked first. A formula that compiles but cannot run at midnight is also
// rejected, with evaluate's message, which already names the formula.
Result<ValueExpression> ValueExpression::create(std::string_view text,
                                                const FormulaOptions& options) {
    auto compiled = compile_formula(text, options);
    if (!compiled.ok())
        return make_error(fmt::format("formula '{}' does not parse: {}", text, compiled.error()));
    ValueExpression expression(std::string(text), std::move(*compiled));
    // The trial value is dropped: callers check kinds with their own midnight evaluation.
    auto trial = expression.evaluate(ClockTime::midnight());
    if (!trial.ok()) return std::move(trial).take_error();
    return expression;
}

Result<FormulaValue> ValueExpression::evaluate(const std::optional<ClockTime>& time) const {
    auto value = formula_->evaluate(time);
    if (!value.ok())
        return make_error(fmt::format("formula '{}' fails: {}", source_, value.error()));
    return value;
}

// Never fails: a failed evaluation and a colour give 0, and a truth value gives 1 or 0, so a
// boolean formula can drive a number such as an angle.
float ValueExpression::number(const ClockTime& time) const {
    const auto value = formula_->evaluate(time);
    if (!value.ok()) return 0.0f;
    switch (value->kind()) {
        case FormulaKind::Number: return static_cast<float>(*value->as_number());
        case FormulaKind::Boolean: return *value->as_bool() ? 1.0f : 0.0f;
        case FormulaKind::Color: return 0.0f;
    }
    return 0.0f;
}

std::string ValueExpression::debug_string() const {
    return "ValueExpression(" + quoted_literal(source_) + ")";
}

}  // namespace vantorell
