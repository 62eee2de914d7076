#pragma once

// Evaluation of an operator tree: operands first, left to right, without short-circuits.

#include "metadata/formula/engine/context.h"
#include "metadata/formula/engine/operator_tree.h"

namespace vantorell::expr {

// Keeps no state outside its arguments: one tree may be evaluated from several threads at once.
Fallible<Value> evaluate(const OperatorTree& tree, const Context& context);

}  // namespace vantorell::expr
