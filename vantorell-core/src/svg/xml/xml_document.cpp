/*
 * Read-only queries over the flat node array that Document::parse builds. Node 0 is the root, and
 * children are linked through first_child and next_sibling. Attribute lookups compare the
 * namespace and local name that were split at parse time.
 */
#include "svg/xml/xml_document.h"

namespace vantorell::xml {

NodeId Document::root_element() const {
    // Skips comments, processing instructions and text ahead of the first element, so the result
    // is NO_NODE only when no element hangs directly under the root.
    for (NodeId child = nodes_[0].first_child; child != NO_NODE; child = nodes_[child].next_sibling) {
        if (nodes_[child].kind == NodeKind::Element) return child;
    }
    return NO_NODE;
}

const Attribute* Document::attribute(NodeId element, std::string_view namespace_uri,
                                     std::string_view local_name) const {
    // A linear scan in which the first matching attribute wins.
    for (const Attribute& attribute : nodes_[element].attributes) {
        if (attribute.local_name == local_name && attribute.namespace_uri == namespace_uri) {
            return &attribute;
        }
    }
    return nullptr;
}

std::optional<std::string_view> Document::attribute_value(NodeId element,
                                                          std::string_view local_name) const {
    // Passes an empty namespace, so only attributes without a namespace match; a namespaced
    // attribute with this local name is not returned.
    if (const Attribute* attribute = this->attribute(element, {}, local_name)) {
        return std::string_view(attribute->value);
    }
    return std::nullopt;
}

NodeId Document::find_by_id(std::string_view id) const {
    // Walks every node in index order, which is document order, so the first element with the id
    // wins; IdIndex gives the same answer without the walk.
    for (NodeId i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].kind != NodeKind::Element) continue;
        const auto value = attribute_value(i, "id");
        if (value && *value == id) return i;
    }
    return NO_NODE;
}

const std::string* Document::entity_text(std::string_view name) const {
    const auto found = entities_.find(std::string(name));
    return found == entities_.end() ? nullptr : &found->second;
}

std::vector<NodeId> Document::children(NodeId id) const {
    // Each call copies the child ids into a new vector.
    std::vector<NodeId> result;
    for (NodeId child = nodes_[id].first_child; child != NO_NODE; child = nodes_[child].next_sibling) {
        result.push_back(child);
    }
    return result;
}

}  // namespace vantorell::xml
