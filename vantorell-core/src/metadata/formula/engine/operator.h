#pragma once

// The operators of the tree with their precedences and operand counts.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantorell::expr {

enum class Op : std::uint8_t {
    Root,  // the whole formula or one parenthesised group
    Slot,  // one item of a tuple or chain while the tree is built
    Add, Sub, Neg, Mul, Div, Mod, Exp,
    Eq, Neq, Gt, Lt, Geq, Leq,
    And, Or, Not,
    Assign, AddAssign, SubAssign, MulAssign, DivAssign, ModAssign, ExpAssign, AndAssign, OrAssign,
    Tuple, Chain,
    Const, VariableRead, VariableWrite, FunctionCall,
};

// Higher binds tighter.
int precedence(Op op);
// The number of children the operator takes; none for tuples and chains (any number).
std::optional<std::size_t> max_operands(Op op);
// Everything groups from the left except "=" and function calls.
bool is_left_to_right(Op op);
bool is_leaf(Op op);
bool is_sequence(Op op);
bool is_root_like(Op op);
// The operators written in front of their one operand.
bool is_prefix(Op op);

}  // namespace vantorell::expr
