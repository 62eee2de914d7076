/*
 * Evaluates a flat post-order tree with a value stack. Each node takes its operand_count values
 * off the top and leaves one result, which is written into the first operand's slot. Variable
 * reads and function calls go through the Context first. Assignments and variable writes fail,
 * because the context is only read. The stack is sized from the tree's max_stack and holds small
 * trees inline, and the first error stops evaluation and is returned.
 */
#include "metadata/formula/engine/evaluate.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <span>

#include "metadata/formula/engine/arithmetic.h"

namespace vantorell::expr {

namespace {

// The expected count comes first, then the actual one, as ErrorKind documents for this kind.
EngineError operand_count_error(std::size_t expected, std::size_t actual) {
    return EngineError::with_counts(ErrorKind::WrongOperatorArgumentAmount, {expected, actual});
}

// The assignment operators; evaluate rejects each of them, because a const Context cannot be
// written.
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

// The context is asked first, so a function it provides wins over a built-in of the same name.
// Only when it declines (an empty optional) is the built-in found at build time used; with
// neither, the call fails, naming the identifier.
Fallible<Value> call(const OperatorTree& tree, const TreeNode& node, const Context& context,
                     const Value& argument) {
    const std::string& name = tree.identifier(node);
    if (std::optional<Fallible<Value>> result = context.call_function(name, argument)) {
        return std::move(*result);
    }
    if (node.builtin) return node.builtin(argument);
    return EngineError::with_text(ErrorKind::FunctionIdentifierNotFound, name);
}

// The values of the evaluation so far; small formulas keep them inline, without allocation,
// and only the slots that were ever used are constructed and destroyed.
class ValueStack {
public:
    // Above eight slots the values live in a vector whose slots are all constructed up front, so
    // constructed_ equals capacity and every push is an assignment. Otherwise inline slots are
    // constructed on first use. The capacity must cover the deepest stack, which max_stack gives.
    explicit ValueStack(std::size_t capacity) {
        if (capacity > INLINE_SLOTS) {
            heap_.resize(capacity);
            data_ = heap_.data();
            constructed_ = capacity;
        } else {
            data_ = reinterpret_cast<Value*>(inline_);
        }
    }
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;
    ~ValueStack() {
        // Heap slots are destroyed by the vector itself; inline ones only up to constructed_, the
        // number that placement new created.
        if (heap_.empty()) std::destroy_n(data_, constructed_);
    }

    std::size_t size() const { return size_; }
    Value& operator[](std::size_t i) { return data_[i]; }
    // Takes a value (moved) or a constant (copied) straight into its slot.
    template <class V>
    void push(V&& value) {
        if (size_ < constructed_) {
            data_[size_] = std::forward<V>(value);
        } else {
            new (data_ + size_) Value(std::forward<V>(value));
            ++constructed_;
        }
        ++size_;
    }
    // A new empty slot on top, to be written in place.
    Value& push_empty() {
        // A slot below constructed_ was emptied by shrink_to, so it can be handed out as it is.
        if (size_ == constructed_) {
            new (data_ + size_) Value();
            ++constructed_;
        }
        return data_[size_++];
    }
    // Popped slots are emptied, so that texts are released early and later pushes into them
    // are plain stores.
    void shrink_to(std::size_t size) {
        // Only shrinks: the slots from the new size up to the old top are reset.
        for (std::size_t i = size; i < size_; ++i) data_[i].reset();
        size_ = size;
    }
    Value* begin() { return data_; }
    Value* end() { return data_ + size_; }

private:
    static constexpr std::size_t INLINE_SLOTS = 8;
    alignas(Value) std::byte inline_[INLINE_SLOTS * sizeof(Value)];
    std::vector<Value> heap_;
    Value* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t constructed_ = 0;
};

}  // namespace

Fallible<Value> evaluate(const OperatorTree& tree, const Context& context) {
    ValueStack stack(tree.max_stack());
    const std::vector<TreeNode>& nodes = tree.nodes();
    for (std::size_t at = 0; at < nodes.size(); ++at) {
        const TreeNode& node = nodes[at];
        const std::size_t n = node.operand_count;
        // The node's operands are the last n values, in order.
        const std::size_t first = stack.size() - n;
        switch (node.op) {
            case Op::Root:
                // A Root node here is a group or slot without exactly one child, such as "()", and
                // its value is empty.
                stack.push(Value::empty());
                break;
            case Op::Const:
                stack.push(tree.constant(node));
                break;
            case Op::VariableRead: {
                const std::string& identifier = tree.identifier(node);
                // The context writes the value straight into the fresh top slot; a false return
                // means it knows no such name.
                if (!context.get_value_at(node.index, identifier, stack.push_empty())) {
                    return EngineError::with_text(ErrorKind::VariableIdentifierNotFound,
                                                  identifier);
                }
                break;
            }
            case Op::VariableWrite:
                return EngineError::simple(ErrorKind::ContextNotMutable);
            case Op::FunctionCall: {
                if (n != 1) return operand_count_error(1, n);
                // The argument is the single top value; the result replaces it, so the stack size
                // stays the same.
                Fallible<Value> result = call(tree, node, context, stack[first]);
                if (!result.ok()) return std::move(result).take_error();
                stack[first] = std::move(*result);
                break;
            }
            case Op::Tuple: {
                // The argument of the call that follows: the context may answer from the items.
                const bool is_argument = at + 1 < nodes.size() &&
                                         nodes[at + 1].op == Op::FunctionCall &&
                                         nodes[at + 1].operand_count == 1;
                if (is_argument) {
                    // For "f(1, 2)" the items are offered to the context as a span over the stack,
                    // with no tuple built. If it answers, the result takes the first item's slot,
                    // the other items are dropped and the call node is skipped. If it declines,
                    // the tuple is built and the call node later hands it to call.
                    auto answer = context.call_function_on_items(
                        tree.identifier(nodes[at + 1]),
                        std::span<const Value>(stack.begin() + first, n));
                    if (answer) {
                        if (!answer->ok()) return std::move(*answer).take_error();
                        stack[first] = std::move(**answer);
                        stack.shrink_to(first + 1);
                        ++at;  // the call is answered
                        break;
                    }
                }
                // The items are moved out before shrink_to empties their slots.
                Tuple items(std::make_move_iterator(stack.begin() + first),
                            std::make_move_iterator(stack.end()));
                stack.shrink_to(first);
                stack.push(Value::tuple(std::move(items)));
                break;
            }
            case Op::Chain: {
                // An empty chain fails as needing at least one operand.
                if (n == 0) return operand_count_error(1, 0);
                // A chain's value is its last item; the earlier items were evaluated and are
                // discarded.
                Value last = std::move(stack[stack.size() - 1]);
                stack.shrink_to(first);
                stack.push(std::move(last));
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
                // The operand count is checked first, so a malformed assignment reports its count.
                if (is_assignment(node.op)) {
                    return EngineError::simple(ErrorKind::ContextNotMutable);
                }
                Fallible<Value> result = apply_binary(node.op, stack[first], stack[first + 1]);
                if (!result.ok()) return std::move(result).take_error();
                stack[first] = std::move(*result);
                // For "1 + 2" the 3 lands in slot 0 and slot 1 is emptied.
                stack.shrink_to(first + 1);
                break;
            }
        }
    }
    // An empty tree has the empty value; otherwise the value on top, the final node's result, is
    // returned.
    if (stack.size() == 0) return Value::empty();
    return std::move(stack[stack.size() - 1]);
}

}  // namespace vantorell::expr
