// Where the filters of an element's drawing may draw. A filter draws within its region: a
// rectangle in the user space of the element it is given to, or in fractions of that
// element's box. Measuring images that hold only a margin around the ink lose what a filter
// moves or floods beyond it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "svg/declared_properties.h"
#include "svg/render_tree_impl.h"
#include "svg/transform_list.h"

namespace vantorell::svg {
namespace {

constexpr double DPI = 96.0;

bool is_svg(const xml::Node& node, std::string_view local_name) {
    return node.kind == xml::NodeKind::Element && node.local_name == local_name &&
           (node.namespace_uri == xml::SVG_NAMESPACE || node.namespace_uri.empty());
}

// A number with its unit, as written.
struct Length {
    double value = 0;
    std::string_view unit;
};

std::optional<Length> parse_length(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return Length{value, trimmed(text.substr(static_cast<std::size_t>(end - text.data())))};
}

// A length of the region in user units, percentages of `base`; in fractions of the box for
// `box_units`. None for units this does not work out.
std::optional<double> region_length(std::string_view text, double base, bool box_units) {
    const std::optional<Length> length = parse_length(text);
    if (!length) return std::nullopt;
    if (length->unit == "%") return length->value / 100.0 * (box_units ? 1.0 : base);
    if (length->unit.empty()) return length->value;
    if (box_units) return std::nullopt;
    const std::array<std::pair<std::string_view, double>, 6> units = {{
        {"px", 1.0},
        {"in", DPI},
        {"cm", DPI / 2.54},
        {"mm", DPI / 25.4},
        {"pt", DPI / 72.0},
        {"pc", DPI / 6.0},
    }};
    for (const auto& [unit, factor] : units) {
        if (length->unit == unit) return length->value * factor;
    }
    return std::nullopt;
}

std::optional<std::array<double, 4>> parse_numbers(std::string_view text) {
    std::array<double, 4> numbers{};
    for (double& number : numbers) {
        text = trimmed(text);
        if (!text.empty() && text.front() == ',') text = trimmed(text.substr(1));
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || !std::isfinite(number)) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    }
    if (!trimmed(text).empty()) return std::nullopt;
    return numbers;
}

// How the document element maps its viewBox onto drawing units, and the viewBox's size (the
// base of percentages inside it).
struct RootSpace {
    Transform transform;
    double width = 0;
    double height = 0;
};

RootSpace root_space(const RenderTree::Impl& tree, xml::NodeId root) {
    RootSpace space{Transform::identity(), tree.width, tree.height};
    const auto view_box = tree.document.attribute_value(root, "viewBox");
    const auto box = view_box ? parse_numbers(*view_box) : std::nullopt;
    if (!box || !((*box)[2] > 0) || !((*box)[3] > 0)) return space;
    const auto [vx, vy, vw, vh] = *box;
    double sx = tree.width / vw;
    double sy = tree.height / vh;
    double align_x = 0.5;
    double align_y = 0.5;
    const std::string aspect(trimmed(
        tree.document.attribute_value(root, "preserveAspectRatio").value_or("xMidYMid meet")));
    if (!aspect.starts_with("none") && !aspect.starts_with("defer none")) {
        const auto at = [&](std::string_view axis) -> double {
            const std::size_t found = aspect.find(axis);
            if (found == std::string::npos || found + 4 > aspect.size()) return 0.5;
            const std::string_view where = std::string_view(aspect).substr(found + 1, 3);
            return where == "Min" ? 0.0 : where == "Max" ? 1.0 : 0.5;
        };
        align_x = at("x");
        align_y = at("Y");
        const double s = aspect.find("slice") != std::string::npos ? std::max(sx, sy)
                                                                   : std::min(sx, sy);
        sx = sy = s;
    }
    const double tx = -vx * sx + align_x * (tree.width - vw * sx);
    const double ty = -vy * sy + align_y * (tree.height - vh * sy);
    space.transform = Transform{static_cast<float>(sx), 0, 0, static_cast<float>(sy),
                                static_cast<float>(tx), static_cast<float>(ty)};
    space.width = vw;
    space.height = vh;
    return space;
}

std::optional<Transform> own_transform(const xml::Document& document, xml::NodeId element) {
    const auto written = document.attribute_value(element, "transform");
    if (!written) return Transform::identity();
    return parse_transform_list(*written);
}

// The user space of an element drawn in place, in drawing units: the document element's, or
// that of groups inside it. None inside a nested viewport, a use or anything not drawn in
// place, or under a transform that does not parse.
std::optional<Transform> user_space(const RenderTree::Impl& tree, xml::NodeId element) {
    const xml::Document& document = tree.document;
    const xml::NodeId root = document.root_element();
    if (element == root) return Transform::identity();
    auto transform = own_transform(document, element);
    if (!transform) return std::nullopt;
    for (xml::NodeId node = document.node(element).parent; node != root;
         node = document.node(node).parent) {
        if (node == xml::NO_NODE) return std::nullopt;
        const xml::Node& n = document.node(node);
        if (!is_svg(n, "g") && !is_svg(n, "a") && !is_svg(n, "switch")) return std::nullopt;
        const auto parent = own_transform(document, node);
        if (!parent) return std::nullopt;
        transform = *parent * *transform;
    }
    return root_space(tree, root).transform * *transform;
}

// The box that holds the rectangle once mapped.
Area mapped(const Transform& t, const Area& area) {
    Area out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    const std::array<std::pair<double, double>, 4> corners = {{{area.left, area.top},
                                                               {area.right, area.top},
                                                               {area.right, area.bottom},
                                                               {area.left, area.bottom}}};
    for (const auto& [x, y] : corners) {
        const double mx = t.sx * x + t.kx * y + t.tx;
        const double my = t.ky * x + t.sy * y + t.ty;
        out = {std::min(out.left, mx), std::min(out.top, my), std::max(out.right, mx),
               std::max(out.bottom, my)};
    }
    return out;
}

// The region of the filter element, given to `filtered` whose box in drawing units is
// `box` (when known); none when it is not worked out.
std::optional<Area> region(const RenderTree::Impl& tree, xml::NodeId filter,
                           xml::NodeId filtered, const std::optional<Area>& box) {
    const xml::Document& document = tree.document;
    const bool box_units =
        document.attribute_value(filter, "filterUnits").value_or("") != "userSpaceOnUse";
    const auto space = user_space(tree, filtered);
    if (!space) return std::nullopt;
    const bool on_root = filtered == document.root_element();
    const RootSpace root = root_space(tree, document.root_element());
    const double base_x = on_root ? tree.width : root.width;
    const double base_y = on_root ? tree.height : root.height;
    const auto length = [&](std::string_view name, std::string_view fallback, double base) {
        return region_length(document.attribute_value(filter, name).value_or(fallback), base,
                             box_units);
    };
    const auto x = length("x", "-10%", base_x);
    const auto y = length("y", "-10%", base_y);
    const auto width = length("width", "120%", base_x);
    const auto height = length("height", "120%", base_y);
    if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    if (!box_units) return mapped(*space, {*x, *y, *x + *width, *y + *height});
    // Fractions of the element's box in its own user space, which the box in drawing units
    // is mapped back to.
    const auto back = inverse(*space);
    if (!box || !back) return std::nullopt;
    const Area own = mapped(*back, *box);
    return mapped(*space, {own.left + *x * own.width(), own.top + *y * own.height(),
                           own.left + (*x + *width) * own.width(),
                           own.top + (*y + *height) * own.height()});
}

}  // namespace

FilterRegions filter_regions(const RenderTree::Impl& tree, xml::NodeId element,
                             const std::optional<Area>& ink) {
    FilterRegions found;
    found.complete = !tree.effects().filter_in_style_sheet;
    if (!tree.effects().filter_on_elements) return found;
    const xml::Document& document = tree.document;
    const auto inside = [&](xml::NodeId node) {
        return node > element && node < document.subtree_end(element);
    };
    visit_drawing(tree, element, [&](xml::NodeId node, bool in_place) {
        const xml::Node& n = document.node(node);
        if (n.kind != xml::NodeKind::Element) return false;
        any_property(n, [&](std::string_view name, std::string_view value) {
            if (name != "filter" || is_none(value)) return false;
            // The box of an element inside the group is its own where its id finds it, else
            // the group's, which holds it.
            std::optional<Area> box = ink;
            if (inside(node)) {
                if (const auto id = document.attribute_value(node, "id");
                    id && tree.find(*id) == node) {
                    box = tree.layout_ink(*id);
                }
            }
            std::size_t references = 0;
            for (std::size_t at = value.find("url("); at != std::string_view::npos;
                 at = value.find("url(", at + 4)) {
                ++references;
                const xml::NodeId filter = tree.find(url_target(value.substr(at)));
                if (filter == xml::NO_NODE || !is_svg(document.node(filter), "filter")) continue;
                const auto area = in_place ? region(tree, filter, node, box) : std::nullopt;
                if (area && std::isfinite(area->width()) && std::isfinite(area->height())) {
                    found.area = found.area ? joined(*found.area, *area) : *area;
                } else {
                    found.complete = false;
                }
            }
            // Filter functions (blur(), drop-shadow()) keep to the default region, which the
            // margin for regions not known holds.
            if (references == 0) found.complete = false;
            return false;
        });
        return false;
    });
    return found;
}

}  // namespace vantorell::svg
