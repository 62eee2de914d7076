/*
 * Implements the engine's built-in functions. Each takes one argument Value, which holds a tuple
 * when the call has several arguments. find_builtin looks them up by exact name in a fixed table.
 * Helpers check the argument's shape (tuple size, integer, string or number) and return an
 * "expected …" error before any work. Most numeric functions convert to double and return floats,
 * while min, max, math::abs and the bit functions keep integers. The text functions rely on GLib
 * for UTF-8. Substring counts in bytes but refuses offsets that fall inside a character.
 */
#include "metadata/formula/engine/builtins.h"

#include <glib.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "metadata/formula/engine/arithmetic.h"
#include "settings/setting_value.h"

namespace vantorell::expr {

namespace {

// The items of an argument that must be a tuple of `size` values.
Fallible<const Tuple*> tuple_of(const Value& argument, std::size_t size) {
    // The returned pointer points into `argument`, so it is valid only while the argument lives.
    // For example, a pair passed where 3 values are needed fails with "a tuple of 3 values".
    if (argument.is_tuple() && argument.as_tuple().size() == size) return &argument.as_tuple();
    return EngineError::expected("a tuple of " + std::to_string(size) + " values", argument);
}

std::optional<EngineError> expect_int(const Value& v) {
    if (v.is_int()) return std::nullopt;
    return EngineError::expected("an integer", v);
}

// The items of a tuple of 2 values that both pass `check`.
Fallible<const Tuple*> pair_of(const Value& argument,
                               std::optional<EngineError> (*check)(const Value&)) {
    // The first item that fails the check decides the error, so math::pow(2, "x") fails on "x".
    auto items = tuple_of(argument, 2);
    if (!items.ok()) return items;
    for (const Value& item : **items) {
        if (auto e = check(item)) return std::move(*e);
    }
    return items;
}

std::optional<EngineError> expect_string(const Value& v) {
    if (v.is_string()) return std::nullopt;
    return EngineError::expected("a string", v);
}

// ---- choice and extremes

Fallible<Value> if_function(const Value& argument) {
    // Both branches arrive already evaluated. Only the condition's kind is checked, and the chosen
    // branch is returned whatever its kind.
    auto items = tuple_of(argument, 3);
    if (!items.ok()) return std::move(items).take_error();
    const Tuple& t = **items;
    if (!t[0].is_boolean()) return EngineError::expected("a boolean", t[0]);
    return t[0].as_boolean() ? t[1] : t[2];
}

// Whether the integer lies strictly above (or below) the float, compared exactly: converting
// a large integer to a float could round it onto the float. `f` is not NaN.
bool int_beyond_float(std::int64_t i, double f, bool above) {
    // 2^63 is exact as a double and is one more than the largest int64. Example: i = 2^53 + 1 and
    // f = 2^53 are equal once i is converted to double, but floor(f) = 2^53, so i > f is found
    // true.
    constexpr double two_to_63 = 9223372036854775808.0;
    // At or above 2^63 every int64 lies below f, so "above" is false and "below" true. Below -2^63
    // every int64 lies above f.
    if (f >= two_to_63) return !above;
    if (f < -two_to_63) return above;
    // i > f exactly when i > floor(f), and i < f exactly when i < ceil(f); both fit in 64 bits.
    return above ? i > static_cast<std::int64_t>(std::floor(f))
                 : i < static_cast<std::int64_t>(std::ceil(f));
}

// Integers and floats are tracked apart; NaN floats are passed over unless nothing else is
// there, and only the kinds that have members are compared.
template <bool Max>
Fallible<Value> extreme(const Value& argument) {
    // Examples: max((3, 2.5)) gives 3 and max((2, 2.5)) gives 2.5. max((3, 3.0)) gives 3.0 because
    // an equal float wins, and min((1, NaN)) gives 1. Any non-number item fails at once, and an
    // empty tuple fails at the end.
    if (!argument.is_tuple()) return EngineError::expected("a tuple", argument);
    std::optional<std::int64_t> best_int;
    std::optional<double> best_float;
    bool saw_nan = false;
    for (const Value& item : argument.as_tuple()) {
        if (item.is_int()) {
            const std::int64_t v = item.as_int();
            if (!best_int || (Max ? v > *best_int : v < *best_int)) best_int = v;
        } else if (item.is_float()) {
            const double v = item.as_float();
            if (std::isnan(v)) {
                saw_nan = true;
            } else if (!best_float || (Max ? v > *best_float : v < *best_float)) {
                best_float = v;
            }
        } else {
            return EngineError::expected("a number", item);
        }
    }
    // The integer is returned only when it is strictly beyond the float, so ties go to the float.
    if (best_int && best_float) {
        return int_beyond_float(*best_int, *best_float, Max) ? Value::integer(*best_int)
                                                             : Value::floating(*best_float);
    }
    if (best_int) return Value::integer(*best_int);
    if (best_float) return Value::floating(*best_float);
    // NaN is returned only when every item was a NaN float.
    if (saw_nan) return Value::floating(std::numeric_limits<double>::quiet_NaN());
    return EngineError::expected("a tuple of numbers", argument);
}

// ---- numbers

template <double (*F)(double)>
Fallible<Value> float_function(const Value& argument) {
    // Integers are converted to double first, so floor(3) is 3.0. std::round moves halves away
    // from zero: round(2.5) is 3.0 and round(-2.5) is -3.0.
    if (auto e = expect_number(argument)) return std::move(*e);
    return Value::floating(F(argument.as_number()));
}

template <double (*F)(double, double)>
Fallible<Value> float_function2(const Value& argument) {
    auto items = pair_of(argument, expect_number);
    if (!items.ok()) return std::move(items).take_error();
    // The first tuple item goes to F's first parameter, so the calls read math::atan2(y, x) and
    // math::log(x, base).
    return Value::floating(F((**items)[0].as_number(), (**items)[1].as_number()));
}

template <bool (*F)(double)>
Fallible<Value> float_predicate(const Value& argument) {
    if (auto e = expect_number(argument)) return std::move(*e);
    return Value::boolean(F(argument.as_number()));
}

double floor_of(double x) { return std::floor(x); }
double round_of(double x) { return std::round(x); }
double ceil_of(double x) { return std::ceil(x); }
double ln_of(double x) { return std::log(x); }
double log2_of(double x) { return std::log2(x); }
double log10_of(double x) { return std::log10(x); }
double exp_of(double x) { return std::exp(x); }
double exp2_of(double x) { return std::exp2(x); }
double sqrt_of(double x) { return std::sqrt(x); }
double cbrt_of(double x) { return std::cbrt(x); }
double sin_of(double x) { return std::sin(x); }
double cos_of(double x) { return std::cos(x); }
double tan_of(double x) { return std::tan(x); }
double asin_of(double x) { return std::asin(x); }
double acos_of(double x) { return std::acos(x); }
double atan_of(double x) { return std::atan(x); }
double sinh_of(double x) { return std::sinh(x); }
double cosh_of(double x) { return std::cosh(x); }
double tanh_of(double x) { return std::tanh(x); }
double asinh_of(double x) { return std::asinh(x); }
double acosh_of(double x) { return std::acosh(x); }
double atanh_of(double x) { return std::atanh(x); }
// Change of base: log(8, 2) is ln 8 / ln 2, about 3. A base of 1 divides by ln 1 = 0, giving
// infinity or NaN.
double log_base(double x, double base) { return std::log(x) / std::log(base); }
double pow_of(double x, double y) { return std::pow(x, y); }
double atan2_of(double y, double x) { return std::atan2(y, x); }
double hypot_of(double x, double y) { return std::hypot(x, y); }
bool is_nan(double x) { return std::isnan(x); }
bool is_finite(double x) { return std::isfinite(x); }
bool is_infinite(double x) { return std::isinf(x); }
bool is_normal(double x) { return std::isnormal(x); }

// Integers keep their kind, so abs(-5) is the integer 5, while abs(-2.5) is 2.5.
Fallible<Value> abs_function(const Value& argument) {
    if (auto e = expect_number(argument)) return std::move(*e);
    if (argument.is_float()) return Value::floating(std::fabs(argument.as_float()));
    // The smallest integer has no integer absolute value: the same failure as negating it.
    if (argument.as_int() < 0) return negate_int(argument);
    // A non-negative integer is returned unchanged.
    return argument;
}

// ---- kinds, lengths, membership

Fallible<Value> typeof_function(const Value& argument) {
    // Never fails: every kind has a name.
    return Value::string(std::string(kind_name(argument.kind())));
}

Fallible<Value> len_function(const Value& argument) {
    // Counts bytes, not characters, so len("é") is 2 in UTF-8.
    if (argument.is_string())
        return Value::integer(static_cast<std::int64_t>(argument.as_string().size()));
    if (argument.is_tuple())
        return Value::integer(static_cast<std::int64_t>(argument.as_tuple().size()));
    return EngineError::with_values(ErrorKind::ExpectedOneOf, {argument}, "string, tuple");
}

// Items are matched with Value equality. The sought value must be a string, number or boolean, so
// a tuple cannot be searched for. An empty first tuple gives false.
Fallible<Value> contains_function(const Value& argument) {
    auto items = tuple_of(argument, 2);
    if (!items.ok()) return std::move(items).take_error();
    const Tuple& t = **items;
    if (!t[0].is_tuple()) return EngineError::expected("a tuple", t[0]);
    if (!(t[1].is_string() || t[1].is_number() || t[1].is_boolean())) {
        return EngineError::with_values(ErrorKind::ExpectedOneOf, {t[1]},
                                        "string, float, int, boolean");
    }
    for (const Value& v : t[0].as_tuple()) {
        if (v == t[1]) return Value::boolean(true);
    }
    return Value::boolean(false);
}

// True when any item of the second tuple equals any item of the first; an empty second tuple gives
// false. The work grows with the product of the two sizes.
Fallible<Value> contains_any_function(const Value& argument) {
    auto items = tuple_of(argument, 2);
    if (!items.ok()) return std::move(items).take_error();
    const Tuple& t = **items;
    if (!t[0].is_tuple()) return EngineError::expected("a tuple", t[0]);
    if (!t[1].is_tuple()) return EngineError::expected("a tuple", t[1]);
    for (const Value& wanted : t[1].as_tuple()) {
        for (const Value& v : t[0].as_tuple()) {
            if (v == wanted) return Value::boolean(true);
        }
    }
    return Value::boolean(false);
}

// ---- texts

template <gchar* (*Map)(const gchar*, gssize)>
Fallible<Value> case_function(const Value& argument) {
    if (auto e = expect_string(argument)) return std::move(*e);
    const std::string& text = argument.as_string();
    // GLib maps valid UTF-8 only; malformed bytes become U+FFFD first.
    gchar* valid = nullptr;
    const gchar* input = text.c_str();
    gssize length = static_cast<gssize>(text.size());
    // Valid text goes in with its byte length. The repaired copy ends in a nul, so a length of -1
    // tells GLib to read up to it.
    if (!g_utf8_validate(text.data(), length, nullptr)) {
        valid = g_utf8_make_valid(text.data(), length);
        input = valid;
        length = -1;
    }
    // Map returns a new allocation owned here; it is copied into `result` before being freed.
    // g_free on a null `valid`, when no repair was needed, does nothing.
    gchar* mapped = Map(input, length);
    std::string result(mapped);
    g_free(mapped);
    g_free(valid);
    return Value::string(std::move(result));
}

Fallible<Value> trim_function(const Value& argument) {
    if (auto e = expect_string(argument)) return std::move(*e);
    return Value::string(std::string(trim_unicode_whitespace(argument.as_string())));
}

Fallible<Value> from_function(const Value& argument) {
    // Strings come back as they are, not quoted; every other kind goes through value_text.
    if (argument.is_string()) return argument;
    return Value::string(value_text(argument));
}

Fallible<Value> substring_function(const Value& argument) {
    // Offsets are byte positions, the end is exclusive, and the end defaults to the text's length.
    if (!argument.is_tuple() || argument.as_tuple().size() < 2 || argument.as_tuple().size() > 3) {
        return EngineError::expected("a tuple of 2 to 3 values", argument);
    }
    const Tuple& t = argument.as_tuple();
    if (auto e = expect_string(t[0])) return std::move(*e);
    if (auto e = expect_int(t[1])) return std::move(*e);
    if (t.size() == 3) {
        if (auto e = expect_int(t[2])) return std::move(*e);
    }
    const std::string& text = t[0].as_string();
    const auto length = static_cast<std::int64_t>(text.size());
    const std::int64_t start = t[1].as_int();
    const std::int64_t end = t.size() == 3 ? t[2].as_int() : length;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so an offset there would split one.
    // The text's end always counts as a boundary.
    auto on_boundary = [&](std::int64_t i) {
        return i == length ||
               (static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80;
    };
    // The order of checks keeps on_boundary within 0 to length. A negative start and an end past
    // the length are rejected first, and end ≥ start then bounds the start. Example with "héllo",
    // where é fills bytes 1 and 2: (0, 2) fails and (0, 3) gives "hé".
    if (start < 0 || end < start || end > length || !on_boundary(start) || !on_boundary(end)) {
        return EngineError::simple(ErrorKind::OutOfBoundsAccess);
    }
    return Value::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

// ---- bits

template <std::int64_t (*F)(std::int64_t, std::int64_t)>
Fallible<Value> bit_function(const Value& argument) {
    auto items = pair_of(argument, expect_int);
    if (!items.ok()) return std::move(items).take_error();
    return Value::integer(F((**items)[0].as_int(), (**items)[1].as_int()));
}

std::int64_t bit_and(std::int64_t a, std::int64_t b) { return a & b; }
std::int64_t bit_or(std::int64_t a, std::int64_t b) { return a | b; }
std::int64_t bit_xor(std::int64_t a, std::int64_t b) { return a ^ b; }
std::int64_t shift_left(std::int64_t a, std::int64_t b) {
    // Shifting as unsigned avoids signed overflow. The count is masked to 0 to 63, so shl(1, 64)
    // is 1 and shl(1, 65) is 2.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (b & 63));
}
// Under C++20 a right shift of a negative value keeps the sign, so shr(-8, 1) is -4. The same mask
// applies to the count.
std::int64_t shift_right(std::int64_t a, std::int64_t b) { return a >> (b & 63); }

Fallible<Value> bitnot_function(const Value& argument) {
    if (auto e = expect_int(argument)) return std::move(*e);
    // Flips all 64 bits: bitnot(0) is -1.
    return Value::integer(~argument.as_int());
}

struct Entry {
    std::string_view name;
    BuiltinFunction function;
};

// Names are case-sensitive and include their "math::" or "str::" prefix.
constexpr std::array BUILTINS = {
    Entry{"if", if_function},
    Entry{"min", extreme<false>},
    Entry{"max", extreme<true>},
    Entry{"floor", float_function<floor_of>},
    Entry{"round", float_function<round_of>},
    Entry{"ceil", float_function<ceil_of>},
    Entry{"math::abs", abs_function},
    Entry{"math::ln", float_function<ln_of>},
    Entry{"math::log2", float_function<log2_of>},
    Entry{"math::log10", float_function<log10_of>},
    Entry{"math::exp", float_function<exp_of>},
    Entry{"math::exp2", float_function<exp2_of>},
    Entry{"math::sqrt", float_function<sqrt_of>},
    Entry{"math::cbrt", float_function<cbrt_of>},
    Entry{"math::sin", float_function<sin_of>},
    Entry{"math::cos", float_function<cos_of>},
    Entry{"math::tan", float_function<tan_of>},
    Entry{"math::asin", float_function<asin_of>},
    Entry{"math::acos", float_function<acos_of>},
    Entry{"math::atan", float_function<atan_of>},
    Entry{"math::sinh", float_function<sinh_of>},
    Entry{"math::cosh", float_function<cosh_of>},
    Entry{"math::tanh", float_function<tanh_of>},
    Entry{"math::asinh", float_function<asinh_of>},
    Entry{"math::acosh", float_function<acosh_of>},
    Entry{"math::atanh", float_function<atanh_of>},
    Entry{"math::log", float_function2<log_base>},
    Entry{"math::pow", float_function2<pow_of>},
    Entry{"math::atan2", float_function2<atan2_of>},
    Entry{"math::hypot", float_function2<hypot_of>},
    Entry{"math::is_nan", float_predicate<is_nan>},
    Entry{"math::is_finite", float_predicate<is_finite>},
    Entry{"math::is_infinite", float_predicate<is_infinite>},
    Entry{"math::is_normal", float_predicate<is_normal>},
    Entry{"typeof", typeof_function},
    Entry{"len", len_function},
    Entry{"contains", contains_function},
    Entry{"contains_any", contains_any_function},
    Entry{"str::to_lowercase", case_function<g_utf8_strdown>},
    Entry{"str::to_uppercase", case_function<g_utf8_strup>},
    Entry{"str::trim", trim_function},
    Entry{"str::from", from_function},
    Entry{"str::substring", substring_function},
    Entry{"bitand", bit_function<bit_and>},
    Entry{"bitor", bit_function<bit_or>},
    Entry{"bitxor", bit_function<bit_xor>},
    Entry{"shl", bit_function<shift_left>},
    Entry{"shr", bit_function<shift_right>},
    Entry{"bitnot", bitnot_function},
};

}  // namespace

// A linear scan of the table; null when no entry has exactly this name.
BuiltinFunction find_builtin(std::string_view name) {
    for (const Entry& entry : BUILTINS) {
        if (entry.name == name) return entry.function;
    }
    return nullptr;
}

}  // namespace vantorell::expr
