#pragma once

// Elements by id, looked up in constant time instead of by a walk of the whole document.

#include <span>
#include <string_view>
#include <unordered_map>

#include "svg/xml/xml_document.h"

namespace vantorell::xml {

class IdIndex {
public:
    // The first element in document order with each unprefixed `id` (empty ones included),
    // as Document::find_by_id finds it; the subtrees of `skipped` (in document order) are
    // left out.
    explicit IdIndex(const Document& document, std::span<const NodeId> skipped = {});

    // NO_NODE when no element has the id.
    NodeId find(std::string_view id) const;

    // How many nodes building the index looked at.
    std::size_t nodes_walked() const { return nodes_walked_; }

private:
    // Views into the document's attribute values: the index lives no longer than it.
    std::unordered_map<std::string_view, NodeId> ids_;
    std::size_t nodes_walked_ = 0;
};

}  // namespace vantorell::xml
