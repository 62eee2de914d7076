#include "metadata/formula/engine/evaluate.h"

#include <iterator>

#include "metadata/formula/engine/arithmetic.h"

namespace vantorell::expr {

namespace {

EngineError operand_count_error(std::size_t expected, std::size_t actual) {
    return EngineError::with_counts(ErrorKind::WrongOperatorArgumentAmount, {expected, actual});
}

bool is_assignment(Op op) {
    switch (op) {
        case Op::Assign: case Op::AddAssign: case Op::SubAssign: case Op::MulAssign:
        case Op::DivAssign: case Op::ModAssign: case Op::ExpAssign: case Op::AndAssign:
        case Op::OrAssign:
            return true;
        default:
            return false;
    }
}

Fallible<Value> call(const OperatorTree& tree, const TreeNode& node, const Context& context,
                     const Value& argument) {
    const std::string& name = tree.identifier(node);
    Fallible<Value> result = context.call_function(name, argument);
    if (result.ok() || result.error().kind != ErrorKind::FunctionIdentifierNotFound) return result;
    if (node.builtin) return node.builtin(argument);
    return EngineError::with_text(ErrorKind::FunctionIdentifierNotFound, name);
}

}  // namespace

Fallible<Value> evaluate(const OperatorTree& tree, const Context& context) {
    std::vector<Value> stack;
    stack.reserve(tree.max_stack());
    for (const TreeNode& node : tree.nodes()) {
        const std::size_t n = node.operand_count;
        // The node's operands are the last n values, in order.
        const std::size_t first = stack.size() - n;
        switch (node.op) {
            case Op::Root:
                stack.emplace_back();
                break;
            case Op::Const:
                stack.push_back(tree.constant(node));
                break;
            case Op::VariableRead: {
                std::optional<Value> value = context.get_value(tree.identifier(node));
                if (!value) {
                    return EngineError::with_text(ErrorKind::VariableIdentifierNotFound,
                                                  tree.identifier(node));
                }
                stack.push_back(std::move(*value));
                break;
            }
            case Op::VariableWrite:
                return EngineError::simple(ErrorKind::ContextNotMutable);
            case Op::FunctionCall: {
                if (n != 1) return operand_count_error(1, n);
                Fallible<Value> result = call(tree, node, context, stack[first]);
                if (!result.ok()) return std::move(result).take_error();
                stack[first] = std::move(*result);
                break;
            }
            case Op::Tuple: {
                Tuple items(std::make_move_iterator(stack.begin() + static_cast<std::ptrdiff_t>(first)),
                            std::make_move_iterator(stack.end()));
                stack.resize(first);
                stack.push_back(Value::tuple(std::move(items)));
                break;
            }
            case Op::Chain: {
                if (n == 0) return operand_count_error(1, 0);
                Value last = std::move(stack.back());
                stack.resize(first);
                stack.push_back(std::move(last));
                break;
            }
            case Op::Neg:
            case Op::Not: {
                if (n != 1) return operand_count_error(1, n);
                Fallible<Value> result = apply_unary(node.op, stack[first]);
                if (!result.ok()) return std::move(result).take_error();
                stack[first] = std::move(*result);
                break;
            }
            default: {
                if (n != 2) return operand_count_error(2, n);
                if (is_assignment(node.op)) return EngineError::simple(ErrorKind::ContextNotMutable);
                Fallible<Value> result = apply_binary(node.op, stack[first], stack[first + 1]);
                if (!result.ok()) return std::move(result).take_error();
                stack.pop_back();
                stack.back() = std::move(*result);
                break;
            }
        }
    }
    if (stack.empty()) return Value::empty();
    return std::move(stack.back());
}

}  // namespace vantorell::expr
