#pragma once

// A parsed SVG drawing, ready to be rasterised: the SVG library's handle together with our
// own XML tree of the same text (ids, tag names, size rules).
//
// All coordinates are drawing units: origin at the drawing's top-left corner, spanning 0 to
// width() and 0 to height(), with the viewBox already mapped.
//
// A RenderTree is NOT for concurrent use: the SVG library's handle keeps mutable state, so one
// tree must never be used from two threads at once. Parse the text once per thread instead
// (a parse is cheap next to a rasterisation).

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "result.h"

namespace vantorell::svg {

struct BoundingBox {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

class RenderTree {
public:
    RenderTree(RenderTree&&) noexcept;
    RenderTree& operator=(RenderTree&&) noexcept;
    ~RenderTree();

    float width() const;
    float height() const;

    // Whether an element has this id (the first in document order counts; "" finds nothing).
    bool contains(std::string_view id) const;
    // Whether the element with this id is a <g> of the SVG namespace (or of none).
    bool is_group(std::string_view id) const;

    // The area that the element's drawing covers, with every transform and clip of it and its
    // ancestors applied, in drawing units, wherever it lies (beyond the drawing too). None when
    // there is no such element, or it draws nothing (hidden, empty, inside <defs>, clipped
    // away).
    std::optional<BoundingBox> bounding_box(std::string_view id) const;

    // How many nodes of the document its lookups and measurements have looked at so far: a
    // count of their work that does not depend on the machine.
    std::size_t nodes_walked() const;
    // How many re-rooted copies of the drawing its measurements and drawings have parsed so
    // far (groups composed through images are measured and drawn through such copies).
    std::size_t rerooted_parses() const;

    // The parts behind the tree, for the rasterisers of this module.
    struct Impl;
    explicit RenderTree(std::unique_ptr<Impl> impl);
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Parses with the SVG library's defaults; texts that hold text elements ("<text" or "<tspan")
// are laid out with the system's fonts. Fails with the SVG library's error text.
Result<RenderTree> parse_svg(std::string_view text);

// The same, but never with the system's fonts: text elements draw nothing.
Result<RenderTree> parse_svg_without_fonts(std::string_view text);

}  // namespace vantorell::svg
