/*
 * Turns a token list into an OperatorTree. TreeBuilder keeps every node in a growing pool
 * addressed by index, together with a stack of open parenthesis groups. It places each token's
 * node by walking down the right edge of the innermost group and comparing precedences. After the
 * last token it flattens the formula root into post-order nodes with an iterative walk, which also
 * yields the evaluation stack bound. Constants and names are stored in the tree's own tables and
 * referenced by index.
 */
#include "metadata/formula/engine/operator_tree.h"

#include <utility>

namespace vantorell::expr {

namespace {

// A node's depth in its group counts the group's root too, so MAX_NESTING operators may nest.
constexpr std::size_t MAX_NODE_DEPTH = MAX_NESTING + 1;

// Any other token kind becomes a Root node, which insert treats like an empty group.
Op operator_of(TokenKind kind) {
    switch (kind) {
        case TokenKind::Plus: return Op::Add;
        case TokenKind::Star: return Op::Mul;
        case TokenKind::Slash: return Op::Div;
        case TokenKind::Percent: return Op::Mod;
        case TokenKind::Hat: return Op::Exp;
        case TokenKind::Eq: return Op::Eq;
        case TokenKind::Neq: return Op::Neq;
        case TokenKind::Gt: return Op::Gt;
        case TokenKind::Lt: return Op::Lt;
        case TokenKind::Geq: return Op::Geq;
        case TokenKind::Leq: return Op::Leq;
        case TokenKind::And: return Op::And;
        case TokenKind::Or: return Op::Or;
        case TokenKind::Not: return Op::Not;
        case TokenKind::Assign: return Op::Assign;
        case TokenKind::PlusAssign: return Op::AddAssign;
        case TokenKind::MinusAssign: return Op::SubAssign;
        case TokenKind::StarAssign: return Op::MulAssign;
        case TokenKind::SlashAssign: return Op::DivAssign;
        case TokenKind::PercentAssign: return Op::ModAssign;
        case TokenKind::HatAssign: return Op::ExpAssign;
        case TokenKind::AndAssign: return Op::AndAssign;
        case TokenKind::OrAssign: return Op::OrAssign;
        case TokenKind::Comma: return Op::Tuple;
        case TokenKind::Semicolon: return Op::Chain;
        default: return Op::Root;
    }
}

}  // namespace

// Inserts each token's node into the innermost open group by precedence, then flattens.
class TreeBuilder {
public:
    // A parenthesis makes no node when it opens. When it closes, its Root is inserted into the
    // enclosing group as one operand, which keeps "2 * (1 + 3)" together. After each token,
    // note_waiting records whether the node just inserted still lacks an operand.
    Fallible<OperatorTree> run(std::vector<Token> tokens) {
        groups_.push_back(make(Op::Root));
        bool last_is_rightsided_value = false;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            Token& token = tokens[i];
            const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
            std::optional<std::uint32_t> node;
            switch (token.kind) {
                case TokenKind::Minus:
                    // Subtraction when the token before it is a right-sided value, as
                    // is_rightsided_value judges; negation otherwise.
                    node = make(last_is_rightsided_value ? Op::Sub : Op::Neg);
                    break;
                case TokenKind::LBrace:
                    // The outermost group is the formula itself, not a parenthesis.
                    if (groups_.size() > MAX_NESTING) {
                        return EngineError::simple(ErrorKind::NestingTooDeep);
                    }
                    // The new group is not inserted anywhere yet; it receives the following tokens
                    // until it is closed.
                    groups_.push_back(make(Op::Root));
                    break;
                case TokenKind::RBrace:
                    if (groups_.size() <= 1) return EngineError::simple(ErrorKind::UnmatchedRBrace);
                    // The closed group is inserted into the enclosing group as a single operand.
                    node = groups_.back();
                    groups_.pop_back();
                    break;
                case TokenKind::Identifier: {
                    Op op = Op::VariableRead;
                    // The token after an identifier decides its role: written before an
                    // assignment, called before a left-sided value, read otherwise. Each
                    // occurrence stores its own name entry, so one identifier may appear at
                    // several indices.
                    if (next && next->is_assignment()) {
                        op = Op::VariableWrite;
                    } else if (next && next->is_leftsided_value()) {
                        op = Op::FunctionCall;
                    }
                    node = make(op, name_index(std::move(token.text)));
                    if (op == Op::FunctionCall)
                        pool_[*node].builtin = find_builtin(tree_.names_.back());
                    break;
                }
                case TokenKind::Float: node = constant(Value::floating(token.float_value)); break;
                case TokenKind::Int: node = constant(Value::integer(token.int_value)); break;
                case TokenKind::Boolean: node = constant(Value::boolean(token.bool_value)); break;
                case TokenKind::String:
                    node = constant(Value::string(std::move(token.text)));
                    break;
                default: node = make(operator_of(token.kind)); break;
            }
            // An opening brace yields no node, yet note_waiting below still clears waiting_.
            if (node) {
                if (auto failure = insert(groups_.back(), *node)) return std::move(*failure);
            }
            note_waiting(node);
            last_is_rightsided_value = token.is_rightsided_value();
        }
        if (groups_.size() > 1) return EngineError::simple(ErrorKind::UnmatchedLBrace);
        flatten(groups_.front());
        return std::move(tree_);
    }

private:
    // Children are pool indices, not pointers, because the pool reallocates as it grows.
    struct BuildNode {
        Op op;
        std::uint32_t index;
        BuiltinFunction builtin = nullptr;
        std::vector<std::uint32_t> children;
    };

    std::uint32_t make(Op op, std::uint32_t index = 0) {
        pool_.push_back(BuildNode{op, index, nullptr, {}});
        return static_cast<std::uint32_t>(pool_.size() - 1);
    }

    std::uint32_t make_slot(std::optional<std::uint32_t> child) {
        const std::uint32_t slot = make(Op::Slot);
        if (child) pool_[slot].children.push_back(*child);
        return slot;
    }

    std::uint32_t constant(Value value) {
        tree_.constants_.push_back(std::move(value));
        return make(Op::Const, static_cast<std::uint32_t>(tree_.constants_.size() - 1));
    }

    std::uint32_t name_index(std::string name) {
        tree_.names_.push_back(std::move(name));
        return static_cast<std::uint32_t>(tree_.names_.size() - 1);
    }

    Op op(std::uint32_t n) const { return pool_[n].op; }

    // A root, slot or unary operator is full with one child, a binary operator with two; a
    // sequence never is.
    bool is_full(std::uint32_t n) const { return max_operands(op(n)) == pool_[n].children.size(); }

    // Equal precedence that groups from the right: "=" among "=", calls among calls.
    bool right_to_left(Op upper, Op lower) const {
        // So "a = b = c" becomes a = (b = c), and "f g x" becomes f(g(x)).
        return precedence(upper) == precedence(lower) && !is_left_to_right(upper) &&
               !is_left_to_right(lower);
    }

    // A new sequence starts with its first item (missing items are empty) and waits for the
    // next one.
    void give_first_item(std::uint32_t sequence, std::optional<std::uint32_t> first) {
        // For "1, 2" the tuple gets Slot(1) and an empty slot that the next token fills. After a
        // leading comma the first slot stays empty, and an empty slot evaluates to the empty
        // value.
        const std::uint32_t a = make_slot(first);
        const std::uint32_t b = make_slot(std::nullopt);
        pool_[sequence].children = {a, b};
    }

    // After each token: the operator that it inserted when that operator still waits for an
    // operand (where the next operand goes), with its depth in the group.
    void note_waiting(std::optional<std::uint32_t> node) {
        // Cleared on every token, so only an operator inserted by the token just before can
        // receive a prefix operator.
        waiting_.reset();
        if (!node) return;
        const Op o = op(*node);
        if (!is_leaf(o) && !is_root_like(o) && !is_sequence(o) && !is_full(*node)) {
            waiting_ = *node;
            waiting_depth_ = placed_depth_;
        }
    }

    // Walks down from the group root along last children. It enters each full node whose last
    // child binds looser than the new node. The new node then fills the first open place or takes
    // that last child as its own first operand. For "1 + 2 * 3", Mul enters Add, takes 2 and gives
    // Add[1, Mul[2]]; then 3 enters Add and Mul and fills Mul.
    std::optional<EngineError> insert(std::uint32_t group, std::uint32_t n) {
        const Op new_op = op(n);
        std::uint32_t current = group;
        bool at_root = true;
        std::size_t depth = 0;
        while (true) {
            const Op current_op = op(current);
            // Below a root or a sequence slot any operator may stand; deeper down, the new node
            // must bind tighter than the node it enters, or both must group from the right.
            if (!at_root && !(precedence(current_op) < precedence(new_op) ||
                              right_to_left(current_op, new_op))) {
                return EngineError::simple(ErrorKind::PrecedenceViolation);
            }
            if (is_leaf(current_op)) return EngineError::simple(ErrorKind::AppendedToLeafNode);
            // depth counts the nodes walked in this call, which bounds both the work and the depth
            // of the tree.
            if (++depth > MAX_NODE_DEPTH) return EngineError::simple(ErrorKind::NestingTooDeep);
            if (is_sequence(current_op)) {
                // Everything that binds tighter than the sequence belongs to its last item.
                current = pool_[current].children.back();
                at_root = true;
                continue;
            }
            if (!is_full(current)) {
                // A sequence that lands in an empty place, as with a comma right after "(", starts
                // with an empty first item.
                if (is_sequence(new_op)) {
                    give_first_item(n, std::nullopt);
                }
                pool_[current].children.push_back(n);
                // Recorded for note_waiting, which runs next.
                placed_depth_ = depth + 1;
                return std::nullopt;
            }
            const std::uint32_t last = pool_[current].children.back();
            const Op last_op = op(last);
            const bool binds_tighter =
                precedence(last_op) < precedence(new_op) || right_to_left(last_op, new_op);
            if (binds_tighter) {
                current = last;
                at_root = false;
                continue;
            }
            // An operator written in front of its operand fills the operand place that waits
            // below, however tightly the operators above it bind, so that 2 ^ -2 is 2 ^ (-2)
            // and -2 ^ -2 is -(2 ^ (-2)).
            // That place is the operator inserted just before, which lies below on this edge.
            if (is_prefix(new_op) && waiting_) {
                // Chains of prefix operators such as "- - - 2" are placed here without the walk,
                // so this check is what bounds their depth.
                if (waiting_depth_ > MAX_NODE_DEPTH) {
                    return EngineError::simple(ErrorKind::NestingTooDeep);
                }
                pool_[*waiting_].children.push_back(n);
                placed_depth_ = waiting_depth_ + 1;
                return std::nullopt;
            }
            // The new operator takes the last operand as its own first operand.
            if (is_sequence(new_op) && last_op == new_op) {
                const std::uint32_t slot = make_slot(std::nullopt);  // may move the pool
                // "1, 2, 3" thus gets a third slot beside the first two instead of a nested tuple.
                pool_[last].children.push_back(slot);
                return std::nullopt;
            }
            // An operand right after a complete operand, as in "1 2", has no operator to join it.
            if (is_leaf(new_op)) return EngineError::simple(ErrorKind::AppendedToLeafNode);
            if (is_root_like(current_op) &&
                (pool_[current].children.size() > 1 || new_op == Op::Root)) {
                return EngineError::simple(ErrorKind::MissingOperatorOutsideOfBrace);
            }
            // A group right after an operand, empty or not, has no operator before it.
            if (new_op == Op::Root) {
                return EngineError::simple(ErrorKind::MissingOperatorOutsideOfBrace);
            }
            // For "1 - 2 - 3" the second minus does not bind tighter than the first. It replaces
            // the first under the root and takes it as its first operand, giving (1 - 2) - 3.
            pool_[current].children.back() = n;
            if (is_sequence(new_op)) {
                // The replaced node becomes the sequence's first item, so "1 + 2, 3" has the sum
                // as item one.
                give_first_item(n, last);
            } else {
                pool_[n].children.push_back(last);
            }
            placed_depth_ = depth + 1;
            return std::nullopt;
        }
    }

    // Emits post-order without recursion; each frame holds the next child to visit. depth follows
    // the evaluator's stack: each emitted node removes its operands and adds one value. For "1 +
    // 2" it goes 1, 2, 1, so max_stack_ is 2.
    void flatten(std::uint32_t root) {
        struct Frame {
            std::uint32_t node;
            std::size_t next_child;
        };
        std::vector<Frame> stack{{root, 0}};
        std::size_t depth = 0;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const BuildNode& node = pool_[frame.node];
            if (frame.next_child < node.children.size()) {
                const std::uint32_t child = node.children[frame.next_child++];
                stack.push_back({child, 0});
                continue;
            }
            const std::size_t operands = node.children.size();
            // A group or slot with exactly one child emits nothing and leaves the child's value as
            // its own. An empty one becomes a Root node with no operands.
            if (!(is_root_like(node.op) && operands == 1)) {
                tree_.nodes_.push_back(TreeNode{is_root_like(node.op) ? Op::Root : node.op,
                                                static_cast<std::uint32_t>(operands), node.index,
                                                node.builtin});
                depth = depth - operands + 1;
                if (depth > tree_.max_stack_) tree_.max_stack_ = depth;
            }
            stack.pop_back();
        }
    }

    // Owns every node made, including ones later replaced by insert.
    std::vector<BuildNode> pool_;
    // The open groups: the formula's root first, the innermost parenthesis last.
    std::vector<std::uint32_t> groups_;
    std::optional<std::uint32_t> waiting_;
    std::size_t waiting_depth_ = 0;
    std::size_t placed_depth_ = 0;  // of the node inserted last
    OperatorTree tree_;
};

Fallible<OperatorTree> build_tree(std::vector<Token> tokens) {
    return TreeBuilder().run(std::move(tokens));
}

// Tokenizer errors are passed on unchanged.
Fallible<OperatorTree> parse_expression(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens.ok()) return std::move(tokens).take_error();
    return build_tree(std::move(*tokens));
}

}  // namespace vantorell::expr
