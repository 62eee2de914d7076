/*
 * Finds metadata elements by local name alone and walks their element children lazily. The walk
 * keeps a cursor over node ids for the next metadata element and a sibling link for the children
 * of the current one, so each call resumes where the last one stopped.
 */
#include "metadata/metadata_walk.h"

namespace vantorell {

bool is_element_named(const xml::Document& doc, xml::NodeId node, std::string_view local_name) {
    const xml::Node& n = doc.node(node);
    return n.kind == xml::NodeKind::Element && n.local_name == local_name;
}

xml::NodeId first_metadata_element(const xml::Document& doc) {
    // Node ids are scanned from 0 upward, which is taken as document order.
    for (xml::NodeId id = 0; id < doc.size(); ++id) {
        if (is_element_named(doc, id, METADATA_ELEMENT_NAME)) return id;
    }
    return xml::NO_NODE;
}

std::optional<xml::NodeId> MetadataChildWalk::next_metadata_child() {
    while (true) {
        while (child_ != xml::NO_NODE) {
            const xml::NodeId child = child_;
            child_ = doc_.node(child).next_sibling;
            // Text and other non-element children are skipped.
            if (doc_.node(child).kind == xml::NodeKind::Element) return child;
        }
        while (cursor_ < doc_.size() && !is_element_named(doc_, cursor_, METADATA_ELEMENT_NAME)) {
            ++cursor_;
        }
        if (cursor_ >= doc_.size()) return std::nullopt;
        child_ = doc_.node(cursor_).first_child;
        // Stepping past the element just found keeps the next search from finding it again.
        ++cursor_;
    }
}

}  // namespace vantorell
