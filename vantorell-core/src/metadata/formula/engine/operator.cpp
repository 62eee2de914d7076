/*
 * Operator tables that the tree builder reads when it places each new node: binding strength,
 * operand count and grouping direction.
 */
#include "metadata/formula/engine/operator.h"

namespace vantorell::expr {

// Negation sits between multiplication and powers, so -2 ^ 2 is -(2 ^ 2) while -2 * 3 is (-2) * 3.
int precedence(Op op) {
    switch (op) {
        case Op::Root: case Op::Slot: return 200;
        case Op::Add: case Op::Sub: return 95;
        case Op::Neg: case Op::Not: return 110;
        case Op::Mul: case Op::Div: case Op::Mod: return 100;
        case Op::Exp: return 120;
        case Op::Eq: case Op::Neq: case Op::Gt: case Op::Lt: case Op::Geq: case Op::Leq: return 80;
        case Op::And: return 75;
        case Op::Or: return 70;
        case Op::Assign: case Op::AddAssign: case Op::SubAssign: case Op::MulAssign:
        case Op::DivAssign: case Op::ModAssign: case Op::ExpAssign: case Op::AndAssign:
        case Op::OrAssign:
            return 50;
        case Op::Tuple: return 40;
        case Op::Chain: return 0;
        case Op::Const: case Op::VariableRead: case Op::VariableWrite: return 200;
        case Op::FunctionCall: return 190;
    }
    return 0;
}

std::optional<std::size_t> max_operands(Op op) {
    switch (op) {
        case Op::Tuple: case Op::Chain: return std::nullopt;
        case Op::Root: case Op::Slot: case Op::Neg: case Op::Not: case Op::FunctionCall: return 1;
        case Op::Const: case Op::VariableRead: case Op::VariableWrite: return 0;
        default: return 2;
    }
}

// Only plain "=" groups from the right; the compound assignments group from the left.
bool is_left_to_right(Op op) { return op != Op::Assign && op != Op::FunctionCall; }

// An empty optional differs from zero, so sequences are not leaves.
bool is_leaf(Op op) { return max_operands(op) == std::size_t{0}; }

bool is_sequence(Op op) { return op == Op::Tuple || op == Op::Chain; }

bool is_root_like(Op op) { return op == Op::Root || op == Op::Slot; }

bool is_prefix(Op op) { return op == Op::Neg || op == Op::Not || op == Op::FunctionCall; }

}  // namespace vantorell::expr
