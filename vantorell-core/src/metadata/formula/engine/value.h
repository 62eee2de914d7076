#pragma once

// The values of the expression engine: texts, floats, integers, truth values, tuples and empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorell::expr {

// In variant order; typeof gives the names of kind_name().
enum class ValueKind : std::uint8_t { String, Float, Int, Boolean, Tuple, Empty };

std::string_view kind_name(ValueKind kind);

class Value;
using Tuple = std::vector<Value>;

class Value {
public:
    Value() : payload_(std::in_place_index<5>) {}
    static Value string(std::string v) { return Value(Payload(std::in_place_index<0>, std::move(v))); }
    static Value floating(double v) { return Value(Payload(std::in_place_index<1>, v)); }
    static Value integer(std::int64_t v) { return Value(Payload(std::in_place_index<2>, v)); }
    static Value boolean(bool v) { return Value(Payload(std::in_place_index<3>, v)); }
    static Value tuple(Tuple v) { return Value(Payload(std::in_place_index<4>, std::move(v))); }
    static Value empty() { return Value(); }

    ValueKind kind() const { return static_cast<ValueKind>(payload_.index()); }
    bool is_string() const { return kind() == ValueKind::String; }
    bool is_float() const { return kind() == ValueKind::Float; }
    bool is_int() const { return kind() == ValueKind::Int; }
    bool is_boolean() const { return kind() == ValueKind::Boolean; }
    bool is_tuple() const { return kind() == ValueKind::Tuple; }
    bool is_empty() const { return kind() == ValueKind::Empty; }
    bool is_number() const { return is_int() || is_float(); }

    // Unchecked accessors: call only after testing the kind.
    const std::string& as_string() const { return *std::get_if<0>(&payload_); }
    double as_float() const { return *std::get_if<1>(&payload_); }
    std::int64_t as_int() const { return *std::get_if<2>(&payload_); }
    bool as_boolean() const { return *std::get_if<3>(&payload_); }
    const Tuple& as_tuple() const { return *std::get_if<4>(&payload_); }
    // An integer widened to a float; call only for numbers.
    double as_number() const { return is_int() ? static_cast<double>(as_int()) : as_float(); }

    // Same kind and same content; an integer never equals a float and NaN equals nothing.
    friend bool operator==(const Value&, const Value&) = default;

private:
    using Payload = std::variant<std::string, double, std::int64_t, bool, Tuple, std::monostate>;
    explicit Value(Payload p) : payload_(std::move(p)) {}
    Payload payload_;
};

// The text form: shortest plain decimals for floats, texts in double quotes, tuples in
// parentheses, empty as "()".
std::string value_text(const Value& value);
void append_value_text(std::string& out, const Value& value);

// The shortest plain decimal that reads back as `v`, without exponent or trailing ".0";
// "NaN", "inf" and "-inf" for the special values.
std::string float_text(double v);

}  // namespace vantorell::expr
