#pragma once

// The value rules of the operators.

#include "metadata/formula/engine/engine_error.h"
#include "metadata/formula/engine/operator.h"

namespace vantorell::expr {

// `op` is a binary operator other than an assignment.
Fallible<Value> apply_binary(Op op, const Value& a, const Value& b);
// `op` is Neg or Not.
Fallible<Value> apply_unary(Op op, const Value& a);

// Integer negation, failing for the smallest integer (shared by "-" and math::abs).
Fallible<Value> negate_int(const Value& a);

// The checks that the operators and the built-in functions share.
std::optional<EngineError> expect_number(const Value& v);
std::optional<EngineError> expect_number_or_string(const Value& v);

}  // namespace vantorell::expr
