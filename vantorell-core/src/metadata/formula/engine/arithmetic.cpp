/*
 * Implements the value rules behind the engine's operators. apply_binary sends each binary
 * operator to one of four paths: addition, the other arithmetic, comparison or logic. apply_unary
 * handles "!" and negation. Two integers stay integers and report an overflow with its own error
 * kind instead of wrapping. A mix of integer and float is computed in doubles, and "^" always
 * gives a float. The checks expect_number and expect_number_or_string, and negate_int, are also
 * used by the built-in functions. Failures come back as Fallible values whose EngineError carries
 * the operands for the message.
 */
#include "metadata/formula/engine/arithmetic.h"

#include <cmath>
#include <limits>

namespace vantorell::expr {

namespace {

// The one int64 with no positive counterpart, so negating it, or dividing it by -1 or taking its
// remainder by -1, overflows.
constexpr std::int64_t INT_MIN_VALUE = std::numeric_limits<std::int64_t>::min();

// Puts both operands into the error so that error_text can print them around the operator sign.
EngineError operands_error(ErrorKind kind, const Value& a, const Value& b) {
    return EngineError::with_values(kind, {a, b});
}

// Two strings compare by bytes through std::string::compare, and two integers compare exactly. Any
// other pair must be two numbers, compared as doubles, so a string against a number fails in the
// last branch. NaN gives order 2, which makes all four comparisons false.
Fallible<Value> compare(Op op, const Value& a, const Value& b) {
    if (auto e = expect_number_or_string(a)) return std::move(*e);
    if (auto e = expect_number_or_string(b)) return std::move(*e);
    int order = 0;  // -1, 0, 1; 2 when unordered (NaN)
    if (a.is_string() && b.is_string()) {
        const int c = a.as_string().compare(b.as_string());
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else if (a.is_int() && b.is_int()) {
        order = a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
    } else {
        if (auto e = expect_number(a)) return std::move(*e);
        if (auto e = expect_number(b)) return std::move(*e);
        const double x = a.as_number();
        const double y = b.as_number();
        order = x < y ? -1 : (x > y ? 1 : (x == y ? 0 : 2));
    }
    switch (op) {
        case Op::Gt: return Value::boolean(order == 1);
        case Op::Lt: return Value::boolean(order == -1);
        case Op::Geq: return Value::boolean(order == 1 || order == 0);
        // Reached for Leq.
        default: return Value::boolean(order == -1 || order == 0);
    }
}

// Both sides are already evaluated, so nothing short-circuits here. A non-boolean on either side
// fails even when the other side alone would decide the result.
Fallible<Value> logical(Op op, const Value& a, const Value& b) {
    if (!a.is_boolean()) return EngineError::expected("a boolean", a);
    if (!b.is_boolean()) return EngineError::expected("a boolean", b);
    return Value::boolean(op == Op::And ? (a.as_boolean() && b.as_boolean())
                                        : (a.as_boolean() || b.as_boolean()));
}

// Two floats are added before any kind check. Two integers are checked for overflow, so
// 9223372036854775807 + 1 gives AdditionError. An integer and a float give a float, so 1 + 0.5 is
// 1.5. A string with a number gets WrongTypeCombination.
Fallible<Value> add(const Value& a, const Value& b) {
    if (a.is_float() && b.is_float()) return Value::floating(a.as_float() + b.as_float());
    if (auto e = expect_number_or_string(a)) return std::move(*e);
    if (auto e = expect_number_or_string(b)) return std::move(*e);
    if (a.is_string() && b.is_string()) return Value::string(a.as_string() + b.as_string());
    if (a.is_int() && b.is_int()) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a.as_int(), b.as_int(), &sum)) {
            return operands_error(ErrorKind::AdditionError, a, b);
        }
        return Value::integer(sum);
    }
    if (a.is_number() && b.is_number()) return Value::floating(a.as_number() + b.as_number());
    return EngineError::with_values(ErrorKind::WrongTypeCombination, {a, b}, "+");
}

// "^" always goes through pow as doubles, so 2 ^ 3 is 8.0, not 8. Integer division truncates
// toward zero and % takes the dividend's sign, so -7 / 2 is -3 and -7 % 2 is -1. Floats follow
// IEEE: 1.0 / 0 is infinity and a float % 0 is NaN.
Fallible<Value> numeric(Op op, const Value& a, const Value& b) {
    if (!a.is_number()) return EngineError::expected("a number", a);
    if (!b.is_number()) return EngineError::expected("a number", b);
    if (op == Op::Exp) return Value::floating(std::pow(a.as_number(), b.as_number()));
    if (a.is_int() && b.is_int()) {
        const std::int64_t x = a.as_int();
        const std::int64_t y = b.as_int();
        std::int64_t r = 0;
        switch (op) {
            case Op::Sub:
                if (__builtin_sub_overflow(x, y, &r))
                    return operands_error(ErrorKind::SubtractionError, a, b);
                return Value::integer(r);
            case Op::Mul:
                if (__builtin_mul_overflow(x, y, &r))
                    return operands_error(ErrorKind::MultiplicationError, a, b);
                return Value::integer(r);
            case Op::Div:
                // The quotient of the smallest integer by -1 would be 2^63, which does not fit;
                // C++ leaves that undefined, so it is refused together with a zero divisor.
                if (y == 0 || (x == INT_MIN_VALUE && y == -1)) {
                    return operands_error(ErrorKind::DivisionError, a, b);
                }
                return Value::integer(x / y);
            default:
                if (y == 0 || (x == INT_MIN_VALUE && y == -1)) {
                    return operands_error(ErrorKind::ModulationError, a, b);
                }
                return Value::integer(x % y);
        }
    }
    const double x = a.as_number();
    const double y = b.as_number();
    switch (op) {
        case Op::Sub: return Value::floating(x - y);
        case Op::Mul: return Value::floating(x * y);
        case Op::Div: return Value::floating(x / y);
        default: return Value::floating(std::fmod(x, y));
    }
}

}  // namespace

std::optional<EngineError> expect_number(const Value& v) {
    if (v.is_number()) return std::nullopt;
    return EngineError::expected("a number", v);
}

std::optional<EngineError> expect_number_or_string(const Value& v) {
    if (v.is_number() || v.is_string()) return std::nullopt;
    return EngineError::expected("a number or a string", v);
}

// The caller must pass an integer; this function does not check the kind.
Fallible<Value> negate_int(const Value& a) {
    if (a.as_int() == INT_MIN_VALUE) return EngineError::with_values(ErrorKind::NegationError, {a});
    return Value::integer(-a.as_int());
}

// Eq and Neq accept any two kinds through Value equality and never fail. Operators not listed,
// such as assignments, get ContextNotMutable.
Fallible<Value> apply_binary(Op op, const Value& a, const Value& b) {
    switch (op) {
        case Op::Add: return add(a, b);
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Exp: return numeric(op, a, b);
        case Op::Eq: return Value::boolean(a == b);
        case Op::Neq: return Value::boolean(!(a == b));
        case Op::Gt:
        case Op::Lt:
        case Op::Geq:
        case Op::Leq: return compare(op, a, b);
        case Op::And:
        case Op::Or: return logical(op, a, b);
        default: return EngineError::simple(ErrorKind::ContextNotMutable);
    }
}

// Every operator other than Not is handled as negation. Integers negate with the overflow check,
// and floats only flip their sign.
Fallible<Value> apply_unary(Op op, const Value& a) {
    if (op == Op::Not) {
        if (!a.is_boolean()) return EngineError::expected("a boolean", a);
        return Value::boolean(!a.as_boolean());
    }
    if (auto e = expect_number(a)) return std::move(*e);
    if (a.is_int()) return negate_int(a);
    return Value::floating(-a.as_float());
}

}  // namespace vantorell::expr
