#pragma once

// The compiled form of a formula: the engine's tree of the translated text and the face's
// options as engine values.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "metadata/formula/engine/context.h"
#include "metadata/formula/engine/operator_tree.h"
#include "metadata/formula/formula.h"

namespace vantorell {

// The usage text of each colour function, shown when it is misused.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> COLOR_FUNCTION_USAGE =
    {{
        {"mix", "mix(color, color, share)"},
        {"darken", "darken(color, share)"},
        {"lighten", "lighten(color, share)"},
    }};

// One option as a formula variable: its name without "$" and its engine value.
using FormulaVariables = std::vector<std::pair<std::string, expr::Value>>;

// The options map as variables, in key order: truth values, colours as "#rrggbb", time
// formats as 12 or 24, numbers as integers.
FormulaVariables formula_variables(const SettingsMap& options);

// What FormulaOptions shares between the formulas of a face.
struct OptionVariables {
    FormulaVariables list;
};

// An engine error as formula layers show it: unknown variables in the formula's own words,
// every other text with "__" read back as "$".
std::string formula_error_message(const expr::EngineError& error);

// Where a variable's value comes from: a time value (read only when a time is given), else an
// option, else nowhere.
struct VariableBinding {
    int time_slot = -1;
    int option = -1;
};

// The lookup order of formula variables, resolved for one identifier.
VariableBinding bind_variable(std::string_view identifier, const FormulaVariables& variables);

// The variables and colour functions of one evaluation; built per evaluation and dropped
// after it, so that evaluations share nothing they could change.
class FormulaContext final : public expr::Context {
public:
    // `bindings`, when given, holds the binding of each identifier of the tree evaluated.
    FormulaContext(const std::optional<ClockTime>& time, const FormulaVariables& variables,
                   const std::vector<VariableBinding>* bindings = nullptr);

    std::optional<expr::Value> get_value(std::string_view identifier) const override;
    bool get_value_at(std::size_t identifier_index, std::string_view identifier,
                      expr::Value& out) const override;
    std::optional<expr::Fallible<expr::Value>> call_function(
        std::string_view identifier, const expr::Value& argument) const override;
    std::optional<expr::Fallible<expr::Value>> call_function_on_items(
        std::string_view identifier, std::span<const expr::Value> items) const override;

private:
    // Writes the value into `out`; false when the binding leads nowhere.
    bool lookup(const VariableBinding& binding, expr::Value& out) const;

    // hour, hour12, minute, second, millisecond
    std::optional<std::array<std::int64_t, 5>> time_;
    const FormulaVariables& variables_;
    const std::vector<VariableBinding>* bindings_;
};

class CompiledFormula final : public Formula {
public:
    CompiledFormula(expr::OperatorTree tree, std::shared_ptr<const OptionVariables> variables);

    Result<FormulaValue> evaluate(const std::optional<ClockTime>& time) const override;
    bool uses_variable(std::string_view name) const override;

    // The option variables, shared with every formula compiled with the same FormulaOptions.
    const std::shared_ptr<const OptionVariables>& variables() const { return variables_; }

private:
    const expr::OperatorTree tree_;
    const std::shared_ptr<const OptionVariables> variables_;
    // By identifier index of the tree: the lookups are resolved once, not per frame.
    std::vector<VariableBinding> bindings_;
};

}  // namespace vantorell
