#include "svg/render_tree.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "settings/unicode_whitespace.h"
#include "svg/render_tree_impl.h"
#include "svg/text_surgery.h"

namespace vantorell::svg {
namespace {

constexpr double DPI = 96.0;
constexpr float DEFAULT_SIDE = 100.0f;
// Root font size for lengths in em and ex on the root element.
constexpr double DEFAULT_FONT_SIZE = 12.0;

// The SVG library takes elements without a namespace for SVG ones too.
bool is_svg_element(const xml::Node& node, std::string_view local_name) {
    return node.kind == xml::NodeKind::Element && node.local_name == local_name &&
           (node.namespace_uri == xml::SVG_NAMESPACE || node.namespace_uri.empty());
}

// The outermost elements of the face's metadata (local name `vantorell`, any namespace),
// except a document element of that name, which is no drawing to cut it from.
std::vector<xml::NodeId> metadata_roots(const xml::Document& document) {
    std::vector<xml::NodeId> roots;
    const xml::NodeId root = document.root_element();
    for (xml::NodeId id = 0; id < document.size();) {
        const xml::Node& node = document.node(id);
        if (node.kind == xml::NodeKind::Element && node.local_name == "vantorell" && id != root) {
            roots.push_back(id);
            id = document.subtree_end(id);
        } else {
            ++id;
        }
    }
    return roots;
}

// The text the SVG library parses: the metadata cut out (a metadata tag that carries the id of
// a drawing group would otherwise take that id over), and without fonts also every text
// element, so that text draws nothing and never loads the fonts.
Result<std::string> drawing_text(std::string_view text, const xml::Document& document,
                                 bool with_fonts) {
    // Nested metadata elements and texts lie inside a cut and are skipped.
    return cut_elements(text, document, [&](const xml::Document& doc, xml::NodeId node) {
        const xml::Node& n = doc.node(node);
        if (n.local_name == "vantorell" && node != doc.root_element()) return true;
        return !with_fonts && is_svg_element(n, "text");
    });
}

// The library ends some messages with a line break, which would put an empty line into the log.
std::string take_message(GError* error, std::string_view fallback) {
    GErrorPtr owned(error);
    if (owned && owned->message != nullptr) {
        return std::string(trim_unicode_whitespace(owned->message));
    }
    return std::string(fallback);
}

Result<GObjectPtr<RsvgHandle>> load_handle(std::string_view text) {
    GObjectPtr<GInputStream> stream(
        g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr));
    GError* error = nullptr;
    // No base file: the face may not reach into the file system for images or styles.
    GObjectPtr<RsvgHandle> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!handle) return make_error(take_message(error, "SVG could not be loaded"));
    const GErrorPtr ignored(error);
    rsvg_handle_set_dpi(handle.get(), DPI);
    return handle;
}

// One side of the drawing: the root's own width or height when it has one (a percentage of
// the viewBox side, or of 100 without a viewBox), else the viewBox side, else 100.
float drawing_side(bool has_attribute, const RsvgLength& length, bool has_view_box,
                   double view_box_side) {
    const double base = has_view_box ? view_box_side : DEFAULT_SIDE;
    if (!has_attribute) return static_cast<float>(base);
    double value = length.length;
    switch (length.unit) {
        case RSVG_UNIT_PERCENT: value *= base; break;
        case RSVG_UNIT_PX: break;
        case RSVG_UNIT_EM: value *= DEFAULT_FONT_SIZE; break;
        case RSVG_UNIT_EX: value *= DEFAULT_FONT_SIZE / 2.0; break;
        case RSVG_UNIT_IN: value *= DPI; break;
        case RSVG_UNIT_CM: value *= DPI / 2.54; break;
        case RSVG_UNIT_MM: value *= DPI / 25.4; break;
        case RSVG_UNIT_PT: value *= DPI / 72.0; break;
        case RSVG_UNIT_PC: value *= DPI / 6.0; break;
        default: break;
    }
    return static_cast<float>(value);
}

bool usable_side(float side) { return std::isfinite(side) && side > 0.0f; }

Result<RenderTree> parse_tree(std::string_view text, bool with_fonts) {
    auto document = xml::Document::parse(text);
    if (!document.ok()) {
        // The SVG library's own description of the fault, when it finds one.
        auto handle = load_handle(text);
        if (!handle.ok()) return std::move(handle).take_error();
        return std::move(document).take_error();
    }

    auto impl = std::make_unique<RenderTree::Impl>();
    impl->metadata_roots = metadata_roots(*document);
    if (with_fonts) impl->fonts = shared_font_database();
    auto drawn = drawing_text(text, *document, with_fonts);
    if (!drawn.ok()) return std::move(drawn).take_error();
    auto handle = load_handle(*drawn);
    if (!handle.ok()) return std::move(handle).take_error();
    impl->handle = std::move(*handle);
    impl->drawn = std::move(*drawn);

    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle view_box{};
    rsvg_handle_get_intrinsic_dimensions(impl->handle.get(), &has_width, &width, &has_height,
                                         &height, &has_view_box, &view_box);
    // The library reports a width and height even when the root has none.
    const xml::NodeId root = document->root_element();
    has_width = root != xml::NO_NODE && document->attribute_value(root, "width").has_value();
    has_height = root != xml::NO_NODE && document->attribute_value(root, "height").has_value();
    impl->width = drawing_side(has_width, width, has_view_box, view_box.width);
    impl->height = drawing_side(has_height, height, has_view_box, view_box.height);
    if (!usable_side(impl->width) || !usable_side(impl->height)) {
        return make_error("SVG has an invalid size");
    }
    if (has_view_box && view_box.width > 0 && view_box.height > 0) {
        impl->view_box_scale =
            std::max(impl->width / view_box.width, impl->height / view_box.height);
    }
    impl->document = std::move(*document);
    return RenderTree(std::move(impl));
}

}  // namespace

xml::NodeId RenderTree::Impl::find(std::string_view id) const {
    if (id.empty()) return xml::NO_NODE;
    if (!ids) {
        ids.emplace(document, metadata_roots);
        count_walked(ids->nodes_walked());
    }
    count_walked(1);
    return ids->find(id);
}

namespace {

// The library's name of the element with this id.
std::string layer_name(std::string_view id) {
    std::string layer;
    layer.reserve(id.size() + 1);
    layer += '#';
    layer += id;
    return layer;
}

bool render_layer(RsvgHandle* handle, cairo_t* cr, std::string_view id,
                  const RsvgRectangle& viewport) {
    const std::string layer = layer_name(id);
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_layer(handle, cr, layer.c_str(), &viewport, &error);
    const GErrorPtr ignored(error);
    return drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool RenderTree::Impl::draw_layer(cairo_t* cr, std::string_view id) const {
    return render_layer(handle.get(), cr, id, viewport());
}

RsvgHandle* RenderTree::Impl::rerooted_handle(HeldCorner corner, double x, double y) const {
    const bool whole = corner == HeldCorner::TopLeft && x == 0 && y == 0;
    if (whole && rerooted_whole) return rerooted_whole->handle.get();
    for (std::size_t i = 0; i < rerooted.size(); ++i) {
        if (rerooted[i].corner == corner && rerooted[i].x == x && rerooted[i].y == y) {
            std::rotate(rerooted.begin(), rerooted.begin() + static_cast<std::ptrdiff_t>(i),
                        rerooted.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return rerooted.front().handle.get();
        }
    }
    if (!root_tag) root_tag.emplace(find_root_tag(drawn));
    if (!root_tag->ok()) return nullptr;
    auto loaded = load_handle(rerooted_text(drawn, **root_tag, corner, x, y, width, height));
    if (!loaded.ok()) return nullptr;
    ++rerooted_parses;
    if (whole) {
        return rerooted_whole.emplace(Rerooted{corner, x, y, std::move(*loaded)}).handle.get();
    }
    // Two suffice: the two corners of the group being measured, or the one it is drawn with.
    constexpr std::size_t KEPT = 2;
    if (rerooted.size() == KEPT) rerooted.pop_back();
    rerooted.insert(rerooted.begin(), Rerooted{corner, x, y, std::move(*loaded)});
    return rerooted.front().handle.get();
}

bool RenderTree::Impl::draw_layer_held(cairo_t* cr, std::string_view id,
                                       const HeldArea& held) const {
    RsvgHandle* handle = rerooted_handle(held.corner, held.x, held.y);
    if (handle == nullptr) return false;
    const Area area = held.area();
    return render_layer(handle, cr, id, {area.left, area.top, area.width(), area.height()});
}

bool RenderTree::Impl::draw_layer_unmasked(cairo_t* cr, std::string_view id) const {
    if (!effects().root_masked) return draw_layer(cr, id);
    return draw_layer_held(cr, id, {HeldCorner::TopLeft, 0, 0, width, height});
}

std::optional<Area> RenderTree::Impl::layout_ink(std::string_view id) const {
    // The library lays out at one pixel per unit of the viewport and makes its images that
    // large: a very large drawing is measured in a smaller viewport.
    constexpr double IMAGE_SIDE = 2048.0;
    const double shrink = std::min(1.0, IMAGE_SIDE / std::max(width, height));
    const RsvgRectangle area{0, 0, width * shrink, height * shrink};
    const std::string layer = layer_name(id);
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* error = nullptr;
    const bool measured = rsvg_handle_get_geometry_for_layer(
        handle.get(), id.empty() ? nullptr : layer.c_str(), &area, &ink, &logical, &error);
    const GErrorPtr ignored(error);
    const Area found{ink.x / shrink, ink.y / shrink, (ink.x + ink.width) / shrink,
                     (ink.y + ink.height) / shrink};
    if (!measured || !float_box(found)) return std::nullopt;
    return found;
}

const std::optional<ComposedLayer>& RenderTree::Impl::composed_layer(std::string_view id) const {
    const std::string key(id);
    if (const auto found = composed.find(key); found != composed.end()) return found->second;
    return composed.emplace(key, measure_composed(*this, id)).first->second;
}

std::optional<BoundingBox> float_box(const Area& area) {
    const BoundingBox box{static_cast<float>(area.left), static_cast<float>(area.top),
                          static_cast<float>(area.right), static_cast<float>(area.bottom)};
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom) || !(box.right > box.left) || !(box.bottom > box.top)) {
        return std::nullopt;
    }
    return box;
}

Area joined(const Area& a, const Area& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Area HeldArea::area() const {
    if (corner == HeldCorner::TopLeft) return {x, y, x + width, y + height};
    return {x - width, y - height, x, y};
}

bool RenderTree::Impl::draw_document(cairo_t* cr) const {
    const RsvgRectangle area = viewport();
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle.get(), cr, &area, &error);
    const GErrorPtr ignored(error);
    return drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

RenderTree::RenderTree(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RenderTree::RenderTree(RenderTree&&) noexcept = default;
RenderTree& RenderTree::operator=(RenderTree&&) noexcept = default;
RenderTree::~RenderTree() = default;

float RenderTree::width() const { return impl_->width; }
float RenderTree::height() const { return impl_->height; }

bool RenderTree::contains(std::string_view id) const { return impl_->find(id) != xml::NO_NODE; }

bool RenderTree::is_group(std::string_view id) const {
    const xml::NodeId node = impl_->find(id);
    return node != xml::NO_NODE && is_svg_element(impl_->document.node(node), "g");
}

std::size_t RenderTree::nodes_walked() const { return impl_->nodes_walked(); }
std::size_t RenderTree::rerooted_parses() const { return impl_->rerooted_parses; }

std::optional<BoundingBox> RenderTree::bounding_box(std::string_view id) const {
    if (impl_->find(id) == xml::NO_NODE) return std::nullopt;
    return measure_layer(*impl_, id).box;
}

Result<RenderTree> parse_svg(std::string_view text) {
    const bool has_text = text.find("<text") != std::string_view::npos ||
                          text.find("<tspan") != std::string_view::npos;
    return parse_tree(text, has_text);
}

Result<RenderTree> parse_svg_without_fonts(std::string_view text) {
    return parse_tree(text, false);
}

}  // namespace vantorell::svg
