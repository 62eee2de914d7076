/*
 * Holds the out-of-line parts of Value: the kind names, building a tuple, equality, and the text
 * form of values. Equality and the text form recurse into tuples element by element.
 */
#include "metadata/formula/engine/value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <new>

namespace vantorell::expr {

std::string_view kind_name(ValueKind kind) {
    static constexpr std::array<std::string_view, 6> names = {"string",  "float", "int",
                                                              "boolean", "tuple", "empty"};
    // Indexed by the enum's numeric value, so the array must follow the order of ValueKind.
    return names[static_cast<std::size_t>(kind)];
}

Value Value::tuple(Tuple v) {
    Value value;
    value.kind_ = ValueKind::Tuple;
    // The default constructor starts no union member, so the tuple is placement-constructed; kind_
    // is Tuple so that the destructor ends it.
    new (&value.tuple_) Tuple(std::move(v));
    return value;
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case ValueKind::String: return a.string_ == b.string_;
        // Floats compare with ==, so NaN is unequal to itself and 0.0 equals -0.0.
        case ValueKind::Float: return a.scalar_.f == b.scalar_.f;
        case ValueKind::Int: return a.scalar_.i == b.scalar_.i;
        case ValueKind::Boolean: return a.scalar_.b == b.scalar_.b;
        // Vector equality calls this operator on each pair of elements, so nested tuples compare
        // all the way down.
        case ValueKind::Tuple: return a.tuple_ == b.tuple_;
        case ValueKind::Empty: return true;
    }
    return false;
}

std::string float_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // Fixed notation without a precision is the shortest round-trip form; the largest
    // doubles and the smallest subnormals need a little over 320 characters.
    std::array<char, 400> buffer;
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
    (void)ec;
    // For example, 0.1 gives "0.1", 2.0 gives "2", and 1e21 gives a 1 followed by 21 zeros.
    return std::string(buffer.data(), end);
}

void append_value_text(std::string& out, const Value& value) {
    switch (value.kind()) {
        case ValueKind::String:
            out += '"';
            out += value.as_string();
            out += '"';
            break;
        case ValueKind::Float: out += float_text(value.as_float()); break;
        case ValueKind::Int: {
            // 24 bytes hold the longest int64, "-9223372036854775808", which is 20 characters.
            std::array<char, 24> buffer;
            auto [end, ec] =
                std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.as_int());
            (void)ec;
            out.append(buffer.data(), end);
            break;
        }
        case ValueKind::Boolean: out += value.as_boolean() ? "true" : "false"; break;
        case ValueKind::Tuple: {
            out += '(';
            bool first = true;
            for (const Value& item : value.as_tuple()) {
                // A tuple of 1, "a" and an empty tuple prints as (1, "a", ()).
                if (!first) out += ", ";
                first = false;
                append_value_text(out, item);
            }
            out += ')';
            break;
        }
        case ValueKind::Empty: out += "()"; break;
    }
}

std::string value_text(const Value& value) {
    std::string out;
    append_value_text(out, value);
    return out;
}

}  // namespace vantorell::expr
