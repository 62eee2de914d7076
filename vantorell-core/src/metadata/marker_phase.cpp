/*
 * Resolves the drawing points that moving parts name, by parsing the SVG into a render tree and
 * taking bounding-box centres. MarkerCentres remembers each id's centre, misses included, and
 * counts one measurement per distinct id into the shared MarkerPhaseWork. resolve_markers walks
 * the elements in order, filling sprite glyph positions and rotation centres. It stops at the
 * first marker it cannot resolve, and elements before that one stay filled.
 */
#include "metadata/marker_phase.h"

#include <fmt/format.h>

#include <string>
#include <unordered_map>

#include "svg/render_tree.h"

namespace vantorell {

namespace {

// The centres of the markers' boxes, each measured once.
class MarkerCentres {
public:
    MarkerCentres(const svg::RenderTree& tree, MarkerPhaseWork& work) : tree_(tree), work_(work) {}

    // A box from left 10 to right 30 and top 0 to bottom 40 gives the centre (20, 20). A missing
    // id is cached as none, so a second lookup neither walks the tree nor counts again.
    std::optional<DrawingPoint> of(const std::string& id) {
        if (const auto known = centres_.find(id); known != centres_.end()) return known->second;
        ++work_.markers_measured;
        std::optional<DrawingPoint> centre;
        if (const auto box = tree_.bounding_box(id)) {
            centre = DrawingPoint{box->left + 0.5f * (box->right - box->left),
                                  box->top + 0.5f * (box->bottom - box->top)};
        }
        return centres_.emplace(id, centre).first->second;
    }

private:
    const svg::RenderTree& tree_;
    MarkerPhaseWork& work_;
    std::unordered_map<std::string, std::optional<DrawingPoint>> centres_;
};

}  // namespace

// True when some rotate names a pivot or some sprite has glyphs, the two cases resolve_markers
// fills.
bool needs_markers(const std::vector<ClockElement>& elements) {
    for (const ClockElement& element : elements) {
        if (const auto* rotate = element.transform.rotate(); rotate && rotate->pivot) return true;
        if (const auto* sprite = element.transform.sprite(); sprite && sprite->glyphs) return true;
    }
    return false;
}

Result<void> resolve_markers(std::string_view svg, std::vector<ClockElement>& elements) {
    MarkerPhaseWork work;
    // The count goes into a local and is dropped.
    return resolve_markers(svg, elements, work);
}

Result<void> resolve_markers(std::string_view svg, std::vector<ClockElement>& elements,
                             MarkerPhaseWork& work) {
    auto tree = svg::parse_svg_without_fonts(svg);
    if (!tree.ok()) return make_error(fmt::format("Failed to parse SVG for markers: {}", tree.error()));
    MarkerCentres centres(*tree, work);
    // The count is taken however the phase ends.
    struct Counted {
        const svg::RenderTree& tree;
        MarkerPhaseWork& work;
        ~Counted() { work.nodes_walked += tree.nodes_walked(); }
    } counted{*tree, work};
    for (ClockElement& element : elements) {
        // A sprite is looked at before a rotate, so an element whose transform is a sprite never
        // reaches the pivot branch.
        if (auto* sprite = element.transform.sprite(); sprite && sprite->glyphs) {
            GlyphPlacement& glyphs = *sprite->glyphs;
            glyphs.position = centres.of(glyphs.marker);
            if (!glyphs.position) {
                return make_error(
                    fmt::format("Marker '{}' of element '{}' not found", glyphs.marker, element.id));
            }
        } else if (auto* rotate = element.transform.rotate(); rotate && rotate->pivot) {
            // The conflict is checked before measuring, so an explicit centre together with a
            // pivot fails without a lookup being counted.
            if (rotate->center) {
                return make_error(fmt::format(
                    "Element '{}' has both pivot and center-x/center-y, use one of them", element.id));
            }
            rotate->center = centres.of(*rotate->pivot);
            if (!rotate->center) {
                return make_error(fmt::format("Pivot marker '{}' of element '{}' not found",
                                              *rotate->pivot, element.id));
            }
        }
    }
    return {};
}

}  // namespace vantorell
