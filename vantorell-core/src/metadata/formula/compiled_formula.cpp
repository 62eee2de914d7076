/*
 * Compiles formula text into an operator tree and evaluates it against the clock time and the
 * face's options. At compile time each tree identifier gets a binding to a time slot, an option
 * index or both, so evaluation reads variables by index and not by name. Identifiers that begin
 * with a double underscore are the formula's $ variables, and error texts turn them back into $. A
 * FormulaContext built for each evaluation serves variable reads and the colour functions (Mix,
 * Darken, Lighten), and leaves every other call to the engine's built-ins. Results come back as a
 * number, a boolean or a colour.
 */
#include "metadata/formula/compiled_formula.h"

#include "metadata/formula/engine/evaluate.h"
#include "metadata/formula/translate.h"
#include "settings/setting_value.h"

namespace vantorell {

namespace {

constexpr std::array<std::string_view, 5> TIME_VARIABLES = {"hour", "hour12", "minute", "second",
                                                            "millisecond"};

// Options become engine values: colours as their format_color text, which colour_text reads back,
// and time formats as the integers 12 or 24.
expr::Value option_value(const SettingValue& value) {
    switch (value.kind()) {
        case SettingKind::Boolean: return expr::Value::boolean(*value.as_bool());
        case SettingKind::Color: return expr::Value::string(format_color(*value.as_color()));
        case SettingKind::TimeFormat:
            return expr::Value::integer(*value.as_time_format() == TimeFormat::Hours12 ? 12 : 24);
        case SettingKind::Number: return expr::Value::integer(*value.as_number());
    }
    return expr::Value::empty();
}

std::string replace_double_underscores(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each pair of underscores becomes one $, taken left to right: "__hour" gives "$hour" and
        // "___x" gives "$_x".
        if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == '_') {
            out += '$';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "#rrggbb" as format_color writes it, without a formatting library on the frame path.
std::string colour_value_text(Rgb rgb) {
    static constexpr char digits[] = "0123456789abcdef";
    // Starts as seven '#' characters; the last six are overwritten with two hex digits per
    // channel, so (255, 128, 0) gives "#ff8000".
    std::string text(7, '#');
    const std::array<std::uint8_t, 3> channels = {rgb.r, rgb.g, rgb.b};
    for (std::size_t i = 0; i < 3; ++i) {
        text[1 + 2 * i] = digits[channels[i] >> 4];
        text[2 + 2 * i] = digits[channels[i] & 15];
    }
    return text;
}

// The value of each hexadecimal digit by byte, -1 for every other byte.
constexpr std::array<std::int8_t, 256> HEX_VALUES = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return table;
}();

// A text that is a colour: "#" first and accepted by parse_color. The plain "#rrggbb" that
// colour literals, options and colour functions give is read directly, since it is read on
// every frame.
std::optional<Rgb> colour_text(const expr::Value& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.as_string();
    if (text.empty() || text[0] != '#') return std::nullopt;
    // For "#1a2b3c" the channels are 1*16+10 = 26, 2*16+11 = 43 and 3*16+12 = 60.
    if (text.size() == 7) {
        std::array<int, 6> d{};
        for (std::size_t i = 0; i < 6; ++i)
            d[i] = HEX_VALUES[static_cast<unsigned char>(text[i + 1])];
        // Any digit that is not hexadecimal is -1 and makes the union negative.
        if ((d[0] | d[1] | d[2] | d[3] | d[4] | d[5]) >= 0) {
            return Rgb{static_cast<std::uint8_t>(d[0] * 16 + d[1]),
                       static_cast<std::uint8_t>(d[2] * 16 + d[3]),
                       static_cast<std::uint8_t>(d[4] * 16 + d[5])};
        }
    }
    // Any other length, or a seven-character text with a non-hex digit, goes to parse_color.
    return parse_color(text);
}

}  // namespace

FormulaVariables formula_variables(const SettingsMap& options) {
    FormulaVariables variables;
    variables.reserve(options.size());
    for (const auto& [key, value] : options) variables.emplace_back(key, option_value(value));
    return variables;
}

std::string formula_error_message(const expr::EngineError& error) {
    // Unknown identifiers get a message that tells a $ variable from a bare name: "__foo" reads
    // "unknown variable $foo".
    if (error.kind == expr::ErrorKind::VariableIdentifierNotFound) {
        const std::string& x = error.text;
        if (x.size() >= 2 && x.starts_with("__")) return "unknown variable $" + x.substr(2);
        return "unknown name " + x + ": variables are written with $, such as $hour";
    }
    return replace_double_underscores(expr::error_text(error));
}

VariableBinding bind_variable(std::string_view identifier, const FormulaVariables& variables) {
    VariableBinding binding;
    if (!identifier.starts_with("__")) return binding;
    const std::string_view name = identifier.substr(2);
    // A name may be both a time variable and an option. lookup prefers the time slot when a time
    // is given and otherwise falls back to the option. Only the first option of that name is
    // bound.
    for (std::size_t i = 0; i < TIME_VARIABLES.size(); ++i) {
        if (name == TIME_VARIABLES[i]) binding.time_slot = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].first == name) {
            binding.option = static_cast<int>(i);
            break;
        }
    }
    return binding;
}

FormulaContext::FormulaContext(const std::optional<ClockTime>& time,
                               const FormulaVariables& variables,
                               const std::vector<VariableBinding>* bindings)
    : variables_(variables), bindings_(bindings) {
    if (time) {
        // $hour12 maps 0 to 12 and 13 to 1: (0 + 11) % 12 + 1 = 12 and (13 + 11) % 12 + 1 = 1.
        time_ = std::array<std::int64_t, 5>{time->hour, (time->hour + 11) % 12 + 1, time->minute,
                                            time->second, time->millisecond};
    }
}

bool FormulaContext::lookup(const VariableBinding& binding, expr::Value& out) const {
    // Without a time, a time variable resolves only through an option of the same name. Otherwise
    // the read fails, which is what style_needs_time uses to detect a need for the time.
    if (time_ && binding.time_slot >= 0) {
        out = expr::Value::integer((*time_)[static_cast<std::size_t>(binding.time_slot)]);
        return true;
    }
    if (binding.option < 0) return false;
    // The option index points into the list the binding was made against, so bindings and list
    // must come from the same options.
    out = variables_[static_cast<std::size_t>(binding.option)].second;
    return true;
}

std::optional<expr::Value> FormulaContext::get_value(std::string_view identifier) const {
    expr::Value value;
    // The by-name path binds the identifier again on each call.
    if (!lookup(bind_variable(identifier, variables_), value)) return std::nullopt;
    return value;
}

bool FormulaContext::get_value_at(std::size_t identifier_index, std::string_view identifier,
                                  expr::Value& out) const {
    // Bindings are indexed like the tree's identifiers; an index past them falls back to the base
    // Context's lookup.
    if (bindings_ && identifier_index < bindings_->size())
        return lookup((*bindings_)[identifier_index], out);
    return expr::Context::get_value_at(identifier_index, identifier, out);
}

namespace {

constexpr std::array<std::pair<ColorFunction, std::size_t>, 3> COLOR_FUNCTIONS = {{
    {ColorFunction::Mix, 2},
    {ColorFunction::Darken, 1},
    {ColorFunction::Lighten, 1},
}};

// The index of the colour function of that name, if it is one.
std::optional<std::size_t> colour_function_index(std::string_view identifier) {
    // The index found here is also used to index COLOR_FUNCTIONS, so both lists must keep the same
    // order.
    for (std::size_t f = 0; f < COLOR_FUNCTION_USAGE.size(); ++f) {
        if (identifier == COLOR_FUNCTION_USAGE[f].first) return f;
    }
    return std::nullopt;
}

expr::EngineError colour_function_misuse(std::size_t f) {
    return expr::EngineError::custom("write " + std::string(COLOR_FUNCTION_USAGE[f].second));
}

// `items` are the values of the call's tuple: the colours, then the share.
expr::Fallible<expr::Value> call_colour_function(std::size_t f,
                                                 std::span<const expr::Value> items) {
    const auto [function, colour_count] = COLOR_FUNCTIONS[f];
    // A call takes its colours and then one share, so Mix needs three items and Darken and Lighten
    // two. A wrong count, a non-colour or a non-number share gives the usage text.
    if (items.size() != colour_count + 1) return colour_function_misuse(f);
    // Sized for the largest colour count, the two of Mix.
    std::array<Rgb, 2> colours{};
    for (std::size_t i = 0; i < colour_count; ++i) {
        const auto colour = colour_text(items[i]);
        if (!colour) return colour_function_misuse(f);
        colours[i] = *colour;
    }
    const expr::Value& share = items[colour_count];
    if (!share.is_number()) return colour_function_misuse(f);
    const Rgb result = apply_color_function(
        function, std::span<const Rgb>(colours.data(), colour_count), share.as_number());
    // The result goes back as "#rrggbb" text, so it can feed another colour function or end the
    // formula as a colour.
    return expr::Value::string(colour_value_text(result));
}

}  // namespace

std::optional<expr::Fallible<expr::Value>> FormulaContext::call_function(
    std::string_view identifier, const expr::Value& argument) const {
    const auto f = colour_function_index(identifier);
    // Not one of ours: the engine goes on to its built-ins.
    if (!f) return std::nullopt;
    // A single argument that is not a tuple is misuse, since every colour function takes at least
    // two values.
    if (!argument.is_tuple()) return colour_function_misuse(*f);
    return call_colour_function(*f, argument.as_tuple());
}

std::optional<expr::Fallible<expr::Value>> FormulaContext::call_function_on_items(
    std::string_view identifier, std::span<const expr::Value> items) const {
    const auto f = colour_function_index(identifier);
    if (!f) return std::nullopt;
    return call_colour_function(*f, items);
}

CompiledFormula::CompiledFormula(expr::OperatorTree tree,
                                 std::shared_ptr<const OptionVariables> variables)
    : tree_(std::move(tree)), variables_(std::move(variables)) {
    // One binding per tree identifier, in the same order, so get_value_at can index them by
    // identifier_index.
    bindings_.reserve(tree_.identifiers().size());
    for (const std::string& identifier : tree_.identifiers()) {
        bindings_.push_back(bind_variable(identifier, variables_->list));
    }
}

Result<FormulaValue> CompiledFormula::evaluate(const std::optional<ClockTime>& time) const {
    // The context refers to bindings_ and the variables list, and lives only for this call.
    const FormulaContext context(time, variables_->list, &bindings_);
    expr::Fallible<expr::Value> result = expr::evaluate(tree_, context);
    if (!result.ok()) return make_error(formula_error_message(result.error()));
    const expr::Value& value = *result;
    switch (value.kind()) {
        case expr::ValueKind::Float: return FormulaValue::number(value.as_float());
        case expr::ValueKind::Int: return FormulaValue::number(static_cast<double>(value.as_int()));
        case expr::ValueKind::Boolean: return FormulaValue::boolean(value.as_boolean());
        case expr::ValueKind::String:
            // A text counts as a value only when it reads as a colour; any other text is an error.
            if (const auto colour = colour_text(value)) return FormulaValue::color(*colour);
            return make_error("gives the text " + quoted_literal(value.as_string()) +
                              ", not a value");
        case expr::ValueKind::Tuple:
        // Tuples and empty results fall through to the error below.
        case expr::ValueKind::Empty: break;
    }
    return make_error("gives no value");
}

bool CompiledFormula::uses_variable(std::string_view name) const {
    for (const expr::TreeNode& node : tree_.nodes()) {
        if (node.op != expr::Op::VariableRead && node.op != expr::Op::VariableWrite) continue;
        const std::string& identifier = tree_.identifier(node);
        // Matches only the exact "__" plus name, so asking for "hour" does not match "__hour12".
        if (identifier.size() == name.size() + 2 && identifier.starts_with("__") &&
            std::string_view(identifier).substr(2) == name) {
            return true;
        }
    }
    return false;
}

// No options, so formulas see only the time variables.
FormulaOptions::FormulaOptions() : FormulaOptions(SettingsMap{}) {}

// The variables list is built once here and shared by every formula compiled with these options.
FormulaOptions::FormulaOptions(const SettingsMap& options)
    : variables_(std::make_shared<const OptionVariables>(
          OptionVariables{formula_variables(options)})) {}

Result<std::shared_ptr<const Formula>> compile_formula(std::string_view text,
                                                       const FormulaOptions& options) {
    // The text is translated before parsing, and parse errors come back with $ names restored.
    expr::Fallible<expr::OperatorTree> tree = expr::parse_expression(translate_formula(text));
    if (!tree.ok()) return make_error(formula_error_message(tree.error()));
    // The compiled formula holds a shared pointer to the options' variables, so it can outlive
    // this FormulaOptions.
    return std::shared_ptr<const Formula>(
        std::make_shared<const CompiledFormula>(std::move(*tree), options.variables()));
}

}  // namespace vantorell
