#pragma once

// The values of the expression engine: texts, floats, integers, truth values, tuples and empty.

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorell::expr {

// In variant order; typeof gives the names of kind_name().
enum class ValueKind : std::uint8_t { String, Float, Int, Boolean, Tuple, Empty };

std::string_view kind_name(ValueKind kind);

class Value;
using Tuple = std::vector<Value>;

// A tagged union rather than std::variant: numbers and truth values are copied and moved
// inline without visiting, which is most of what a frame's evaluation does.
class Value {
public:
    Value() noexcept : kind_(ValueKind::Empty) {}
    static Value string(std::string v) { return Value(std::move(v)); }
    static Value floating(double v) { return Value(ValueKind::Float, Scalar{.f = v}); }
    static Value integer(std::int64_t v) { return Value(ValueKind::Int, Scalar{.i = v}); }
    static Value boolean(bool v) { return Value(ValueKind::Boolean, Scalar{.b = v}); }
    static Value tuple(Tuple v);
    static Value empty() { return Value(); }

    Value(const Value& other) : kind_(other.kind_) {
        if (other.is_scalar()) {
            scalar_ = other.scalar_;
        } else {
            construct_from(other);
        }
    }
    Value(Value&& other) noexcept : kind_(other.kind_) {
        if (other.is_scalar()) {
            scalar_ = other.scalar_;
        } else {
            construct_from(std::move(other));
        }
    }
    Value& operator=(const Value& other) {
        if (this == &other) return *this;
        if (is_scalar() && other.is_scalar()) {
            kind_ = other.kind_;
            scalar_ = other.scalar_;
            return *this;
        }
        if (is_scalar()) {
            kind_ = other.kind_;
            construct_from(other);
            return *this;
        }
        Value copy(other);
        return *this = std::move(copy);
    }
    [[gnu::always_inline]] Value& operator=(Value&& other) noexcept {
        if (this == &other) return *this;
        if (is_scalar() && other.is_scalar()) {
            kind_ = other.kind_;
            scalar_ = other.scalar_;
            return *this;
        }
        if (is_scalar()) {
            kind_ = other.kind_;
            construct_from(std::move(other));
            return *this;
        }
        // Taken out first: `other` may live inside the tuple that this value ends.
        Value taken(std::move(other));
        destroy();
        kind_ = taken.kind_;
        if (taken.is_scalar()) {
            scalar_ = taken.scalar_;
        } else {
            construct_from(std::move(taken));
        }
        return *this;
    }
    ~Value() {
        if (!is_scalar()) destroy();
    }

    // Becomes empty, releasing a text or tuple.
    void reset() noexcept {
        destroy();
        kind_ = ValueKind::Empty;
    }

    ValueKind kind() const { return kind_; }
    bool is_string() const { return kind_ == ValueKind::String; }
    bool is_float() const { return kind_ == ValueKind::Float; }
    bool is_int() const { return kind_ == ValueKind::Int; }
    bool is_boolean() const { return kind_ == ValueKind::Boolean; }
    bool is_tuple() const { return kind_ == ValueKind::Tuple; }
    bool is_number() const { return is_int() || is_float(); }

    // Unchecked accessors: call only after testing the kind.
    const std::string& as_string() const { return string_; }
    double as_float() const { return scalar_.f; }
    std::int64_t as_int() const { return scalar_.i; }
    bool as_boolean() const { return scalar_.b; }
    const Tuple& as_tuple() const { return tuple_; }
    // An integer widened to a float; call only for numbers.
    double as_number() const { return is_int() ? static_cast<double>(scalar_.i) : scalar_.f; }

    // Same kind and same content; an integer never equals a float and NaN equals nothing.
    friend bool operator==(const Value& a, const Value& b);

private:
    union Scalar {
        double f;
        std::int64_t i;
        bool b;
    };

    Value(ValueKind kind, Scalar scalar) noexcept : kind_(kind), scalar_(scalar) {}
    explicit Value(std::string v) : kind_(ValueKind::String), string_(std::move(v)) {}

    bool is_scalar() const { return kind_ != ValueKind::String && kind_ != ValueKind::Tuple; }
    // For a text or a tuple, with kind_ already set.
    void construct_from(const Value& other) {
        if (other.kind_ == ValueKind::String) {
            new (&string_) std::string(other.string_);
        } else {
            new (&tuple_) Tuple(other.tuple_);
        }
    }
    void construct_from(Value&& other) noexcept {
        if (other.kind_ == ValueKind::String) {
            new (&string_) std::string(std::move(other.string_));
        } else {
            new (&tuple_) Tuple(std::move(other.tuple_));
        }
    }
    // Ends the text or tuple held, if any; the kind is left for the caller to set.
    void destroy() noexcept {
        if (kind_ == ValueKind::String) {
            string_.~basic_string();
        } else if (kind_ == ValueKind::Tuple) {
            tuple_.~Tuple();
        }
    }

    ValueKind kind_;
    union {
        Scalar scalar_;
        std::string string_;
        Tuple tuple_;
    };
};

// The text form: shortest plain decimals for floats, texts in double quotes, tuples in
// parentheses, empty as "()".
std::string value_text(const Value& value);
void append_value_text(std::string& out, const Value& value);

// The shortest plain decimal that reads back as `v`, without exponent or trailing ".0";
// "NaN", "inf" and "-inf" for the special values.
std::string float_text(double v);

}  // namespace vantorell::expr
