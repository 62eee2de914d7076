#pragma once

// A drawing's text re-rooted so that a viewport can hold any area of it. The SVG library
// composes a group with opacity, a mask or a filter through images of the viewport it was
// given, and the document element always fills that viewport: whatever lies beyond the
// drawing is lost from such images. Nested, without clipping, in wrappers that map the
// viewport onto itself, the document element instead lies where the text puts it, and the
// viewport's size chooses how much of the drawing the images hold. The wrappers move the
// document element's own coordinates with it, so that its clip or filter stays in place, and
// compose nothing themselves, whatever the face's style sheets say of <svg> elements. The
// document element loses its mask: the library draws no layer under a masked <svg>.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "svg/xml/xml_document.h"

namespace vantorell::svg {

// The corner of the held area that the re-rooted text fixes; the viewport's size moves the
// opposite one.
enum class HeldCorner { TopLeft, BottomRight };

// Where a text's document element and the attributes that re-rooting sets stand in it.
struct RootTag {
    std::size_t start = 0;     // its "<"
    std::size_t name_end = 0;  // just after the tag's name
    std::size_t tag_end = 0;   // just after the start tag's ">"
    std::size_t end = 0;       // just after the element
    // The raw values of these attributes without a namespace, when written.
    std::optional<xml::SourceRange> x, y, width, height, style;
    // Whether declarations appended to the style would stand on their own: its text ends
    // outside any comment, string, block and escape.
    bool style_closed = true;
};

// Fails with the XML reader's message, or when the document element is not an SVG <svg>.
Result<RootTag> find_root_tag(std::string_view text);

// The text with its document element nested at (0, 0), `width` by `height` drawing units large
// (the drawing's size), in wrapper <svg> elements. Drawn into a viewport (vx, vy, w, h),
// drawing point p then lands on p whenever the viewport has its `corner` at (x, y) (vx = x or
// vx = x - w, likewise for y), and the library's images hold exactly the viewport's area of
// the drawing.
std::string rerooted_text(std::string_view text, const RootTag& root, HeldCorner corner,
                          double x, double y, float width, float height);

}  // namespace vantorell::svg
