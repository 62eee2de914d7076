/*
 * Builds the id map in a single pass in document order, and jumps over each skipped subtree
 * straight to its subtree_end.
 */
#include "svg/xml/id_index.h"

namespace vantorell::xml {

IdIndex::IdIndex(const Document& document, std::span<const NodeId> skipped) {
    auto next_skipped = skipped.begin();
    for (NodeId node = 0; node < document.size();) {
        // skipped must be sorted: the cursor only moves forward, so an out-of-order entry is never
        // matched and stalls every entry after it.
        if (next_skipped != skipped.end() && node == *next_skipped) {
            node = document.subtree_end(node);
            ++next_skipped;
            continue;
        }
        ++nodes_walked_;
        if (document.node(node).kind == NodeKind::Element) {
            // emplace keeps the first element with a given id, the same one find_by_id returns.
            if (const auto id = document.attribute_value(node, "id")) ids_.emplace(*id, node);
        }
        ++node;
    }
}

NodeId IdIndex::find(std::string_view id) const {
    const auto found = ids_.find(id);
    return found == ids_.end() ? NO_NODE : found->second;
}

}  // namespace vantorell::xml
