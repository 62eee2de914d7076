#pragma once

// The formula language of clock faces: formulas over the time of day and the face's options.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "clock_time.h"
#include "result.h"
#include "settings/rgb.h"
#include "settings/settings_map.h"

namespace vantorell {

enum class FormulaKind { Number, Boolean, Color };

// Names used in messages, by FormulaKind: "a number", "true or false", "a color".
inline constexpr std::array<std::string_view, 3> FORMULA_KIND_NAMES = {"a number", "true or false",
                                                                        "a color"};

// The value of a formula: a number (64-bit float), a truth value or a colour.
class FormulaValue {
public:
    static FormulaValue number(double v) { return FormulaValue(Payload(std::in_place_index<0>, v)); }
    static FormulaValue boolean(bool v) { return FormulaValue(Payload(std::in_place_index<1>, v)); }
    static FormulaValue color(Rgb v) { return FormulaValue(Payload(std::in_place_index<2>, v)); }

    FormulaKind kind() const { return static_cast<FormulaKind>(payload_.index()); }
    std::string_view kind_name() const { return FORMULA_KIND_NAMES[payload_.index()]; }

    std::optional<double> as_number() const;
    std::optional<bool> as_bool() const;
    std::optional<Rgb> as_color() const;

    friend bool operator==(const FormulaValue&, const FormulaValue&) = default;

private:
    using Payload = std::variant<double, bool, Rgb>;
    explicit FormulaValue(Payload p) : payload_(p) {}
    Payload payload_;
};

// A compiled formula; immutable, so it may be evaluated from several threads at once.
class Formula {
public:
    virtual ~Formula() = default;
    // The bare reason on failure, without the formula's source.
    virtual Result<FormulaValue> evaluate(const std::optional<ClockTime>& time) const = 0;
    // `name` is a variable name without its "$".
    virtual bool uses_variable(std::string_view name) const = 0;
};

struct OptionVariables;

// A face's options as its formulas read them, made once per face: every formula compiled with
// it shares its one read-only list of variables, so that a face of many options and many
// formulas holds one copy of them, not one per formula. A SettingsMap converts on the spot.
class FormulaOptions {
public:
    FormulaOptions();  // no options
    FormulaOptions(const SettingsMap& options);  // NOLINT: converts implicitly
    const std::shared_ptr<const OptionVariables>& variables() const { return variables_; }

private:
    std::shared_ptr<const OptionVariables> variables_;
};

// Compiles a formula as written, with the face's options (later changes of a settings map
// never reach it).
Result<std::shared_ptr<const Formula>> compile_formula(std::string_view text,
                                                       const FormulaOptions& options);

// One formula of the clock model: the text as written and its compiled form, shared by
// every copy.
class ValueExpression {
public:
    // Compiles and test-runs at midnight: "formula '{}' does not parse: {}" or
    // "formula '{}' fails: {}".
    static Result<ValueExpression> create(std::string_view text, const FormulaOptions& options);

    const std::string& source() const { return source_; }
    const std::shared_ptr<const Formula>& formula() const { return formula_; }

    // "formula '{}' fails: {}" on failure.
    Result<FormulaValue> evaluate(const std::optional<ClockTime>& time) const;
    // Never fails: a number narrowed to float, a truth value as 1 or 0, a colour or a failure
    // as 0.
    float number(const ClockTime& time) const;

    // ValueExpression("...") with the source as an escaped string literal.
    std::string debug_string() const;

private:
    ValueExpression(std::string source, std::shared_ptr<const Formula> formula)
        : source_(std::move(source)), formula_(std::move(formula)) {}
    std::string source_;
    std::shared_ptr<const Formula> formula_;
};

enum class ColorFunction { Mix, Darken, Lighten };

// Plain arithmetic on the 8-bit channels; `colours` holds two for Mix, one otherwise.
Rgb apply_color_function(ColorFunction function, std::span<const Rgb> colours, double share);

// A text as a double-quoted string literal with backslash escapes, as debug forms write it.
std::string quoted_literal(std::string_view text);

}  // namespace vantorell
