#pragma once

// A read-only XML tree that keeps every node's byte range in the source text, so that
// changes to a clock face can be splices that leave untouched bytes as written.
// Parsing accepts a document type declaration with internal entities; external entities
// and DTDs are never loaded; entity blow-ups and entity chains deep enough to overflow the
// parser's stack are refused; there is no limit on the number of nodes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "result.h"

namespace vantorell::xml {

inline constexpr std::string_view SVG_NAMESPACE = "http://www.w3.org/2000/svg";
inline constexpr std::string_view XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";

// Byte offsets into the source text: start inclusive, end exclusive.
struct SourceRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const SourceRange&, const SourceRange&) = default;
};

enum class NodeKind { Root, Element, Text, Comment, ProcessingInstruction };

using NodeId = std::uint32_t;
inline constexpr NodeId NO_NODE = UINT32_MAX;

struct Attribute {
    std::string namespace_uri;  // empty when the attribute has no namespace
    std::string local_name;
    std::string value;          // references resolved, normalised as XML prescribes
    SourceRange value_range;    // the raw value between the quotes
};

struct Node {
    NodeKind kind = NodeKind::Root;
    SourceRange range;          // an element: from "<" to the end of its end tag
    NodeId parent = NO_NODE;
    NodeId first_child = NO_NODE;
    NodeId last_child = NO_NODE;
    NodeId next_sibling = NO_NODE;
    // Written by an entity reference: the range is then that of the outermost reference in
    // the source, shared by everything its expansion holds.
    bool from_reference = false;
    // Elements only (a processing instruction keeps its target in local_name).
    std::string namespace_uri;
    std::string local_name;
    std::vector<Attribute> attributes;  // in source order
    // Text nodes: the characters with references resolved; comments: their content;
    // processing instructions: their data.
    std::string text;
};

// Nodes are stored in document order, so node ids increase in document order and the root
// is node 0; a node's subtree is the contiguous id range [id, subtree_end(id)).
class Document {
public:
    // Fails with the parser's description of the fault and its place.
    static Result<Document> parse(std::string_view text);

    NodeId root() const { return 0; }
    // The root element (the document element).
    NodeId root_element() const;
    std::size_t size() const { return nodes_.size(); }
    const Node& node(NodeId id) const { return nodes_[id]; }
    NodeId subtree_end(NodeId id) const { return subtree_end_[id]; }

    // The attribute of an element by namespace ("" for none) and local name.
    const Attribute* attribute(NodeId element, std::string_view namespace_uri,
                               std::string_view local_name) const;
    // The value of an attribute without namespace.
    std::optional<std::string_view> attribute_value(NodeId element,
                                                    std::string_view local_name) const;

    // The first element in document order whose unprefixed `id` equals `id` byte for byte.
    NodeId find_by_id(std::string_view id) const;

    std::vector<NodeId> children(NodeId id) const;

    // The replacement text of a general internal entity as declared (the first declaration
    // of a name counts), or null.
    const std::string* entity_text(std::string_view name) const;

private:
    std::vector<Node> nodes_;
    std::unordered_map<std::string, std::string> entities_;
    std::vector<NodeId> subtree_end_;
    friend class DocumentBuilder;
};

}  // namespace vantorell::xml
