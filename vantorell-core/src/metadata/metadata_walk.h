#pragma once

// Finding the face's metadata elements and walking their children.

#include <optional>
#include <string_view>

#include "svg/xml/xml_document.h"

namespace vantorell {

// Any element with exactly this local name is a metadata element, whatever its namespace.
inline constexpr std::string_view METADATA_ELEMENT_NAME = "vantorell";

bool is_element_named(const xml::Document& doc, xml::NodeId node, std::string_view local_name);

// The first metadata element in document order, or NO_NODE.
xml::NodeId first_metadata_element(const xml::Document& doc);

// The element children of every metadata element, the metadata elements in document order
// (a parent before its descendants), each one's children in their order. A metadata element
// nested in another is met as a child of the outer one, and its own children are walked
// again when the walk reaches it.
class MetadataChildWalk {
public:
    explicit MetadataChildWalk(const xml::Document& doc) : doc_(doc) {}

    // The next child, or none at the end.
    std::optional<xml::NodeId> next_metadata_child();

private:
    const xml::Document& doc_;
    xml::NodeId cursor_ = 0;  // where the search for the next metadata element goes on
    xml::NodeId child_ = xml::NO_NODE;
};

}  // namespace vantorell
