#pragma once

// The operator tree of one expression, kept flat in post-order so that building, walking,
// evaluating and destroying it never recurse, however deeply the input nests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/formula/engine/builtins.h"
#include "metadata/formula/engine/engine_error.h"
#include "metadata/formula/engine/operator.h"
#include "metadata/formula/engine/token.h"

namespace vantorell::expr {

// One operator of the tree; its operands are the nodes just before it in post-order.
// A group with one child leaves no node of its own: it has the child's value.
struct TreeNode {
    Op op;
    std::uint32_t operand_count = 0;
    std::uint32_t index = 0;            // Const: constant; identifiers: name
    BuiltinFunction builtin = nullptr;  // FunctionCall: the built-in of that name, if any
};

class OperatorTree {
public:
    const std::vector<TreeNode>& nodes() const { return nodes_; }
    const Value& constant(const TreeNode& node) const { return constants_[node.index]; }
    const std::string& identifier(const TreeNode& node) const { return names_[node.index]; }
    // Every identifier of the tree, by the index that its nodes hold.
    const std::vector<std::string>& identifiers() const { return names_; }
    // The most values evaluation holds at once.
    std::size_t max_stack() const { return max_stack_; }

private:
    friend class TreeBuilder;
    std::vector<TreeNode> nodes_;
    std::vector<Value> constants_;
    std::vector<std::string> names_;
    std::size_t max_stack_ = 0;
};

Fallible<OperatorTree> build_tree(std::vector<Token> tokens);

// Tokenising and tree building together.
Fallible<OperatorTree> parse_expression(std::string_view text);

}  // namespace vantorell::expr
