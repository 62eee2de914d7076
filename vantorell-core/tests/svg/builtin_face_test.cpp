/*
 * Tests the built-in clock face, an SVG stored as bytes in assets::brimcove_svg. It checks that
 * the face parses and has no text elements, that its named parts come in painting order with the
 * bounding boxes the clock relies on, that gradients, the clip and the hands' references sit where
 * described, and that recolouring through the two fill tags changes only the intended colour
 * literals. Both the raw XML document and the parsed SVG tree are used on the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "assets/brimcove_svg.h"
#include "log/capture.h"
#include "svg/rasterize.h"
#include "svg/recolor.h"
#include "svg/xml/xml_document.h"

namespace vantorell::svg {
namespace {

std::string_view face() {
    // Views the embedded bytes as characters, with the length taken from the array rather than
    // from a terminator.
    return {reinterpret_cast<const char*>(assets::brimcove_svg.data()), assets::brimcove_svg.size()};
}

// Lists each stop's stop-color for the gradient with this id, "" where a stop has none; a missing
// id records a failure and gives an empty list.
std::vector<std::string_view> stop_colors(const xml::Document& document, std::string_view id) {
    std::vector<std::string_view> colors;
    const xml::NodeId gradient = document.find_by_id(id);
    EXPECT_NE(gradient, xml::NO_NODE) << id;
    if (gradient == xml::NO_NODE) return colors;
    for (xml::NodeId child : collect_stops(document, gradient)) {
        colors.push_back(document.attribute_value(child, "stop-color").value_or(""));
    }
    return colors;
}

TEST(BuiltinFace, HasNoTextAndParses) {
    // Checked on the raw bytes, so no text or tspan tag appears anywhere in the file.
    EXPECT_EQ(face().find("<text"), std::string_view::npos);
    EXPECT_EQ(face().find("<tspan"), std::string_view::npos);
    const auto tree = parse_svg(face());
    ASSERT_TRUE(tree.ok()) << tree.error();
    EXPECT_EQ(tree->width(), 360.0f);
    EXPECT_EQ(tree->height(), 360.0f);
}

TEST(BuiltinFace, PartsInPaintingOrderWhereTheClockExpectsThem) {
    const auto document = xml::Document::parse(face());
    ASSERT_TRUE(document.ok());
    const char* order[] = {"ring_light", "ring", "ring_fire", "ring_shine", "hour_hand",
                           "minute_hand", "second_hand", "glass"};
    // Node ids are compared as if they grow in document order, so each part must come after the
    // one before it.
    xml::NodeId previous = 0;
    for (const char* id : order) {
        const xml::NodeId node = document->find_by_id(id);
        ASSERT_NE(node, xml::NO_NODE) << id;
        EXPECT_GT(node, previous) << id;
        previous = node;
    }
    // The metadata comes after the drawing, so that no tag is found in place of a part.
    const auto metadata = face().find("<vantorell");
    ASSERT_NE(metadata, std::string_view::npos);
    // The metadata must start after the whole range of the last part, the glass.
    EXPECT_GT(metadata, document->node(previous).range.end);

    const auto tree = parse_svg(face());
    ASSERT_TRUE(tree.ok());
    struct Box {
        const char* id;
        BoundingBox box;
    };
    // The hands point at twelve and lie 97 to 148 units above the centre.
    const Box boxes[] = {
        {"hour_hand", {160, 32, 200, 83}},
        {"minute_hand", {160, 32, 200, 83}},
        {"second_hand", {160, 32, 200, 83}},
        {"glass", {25.5f, 25.5f, 334.5f, 334.5f}},
        {"ring", {20, 20, 340, 340}},
    };
    // Each part must be a group, have a box within half a unit of these values, and rasterize
    // alone at 360 by 360.
    for (const Box& b : boxes) {
        EXPECT_TRUE(tree->is_group(b.id)) << b.id;
        const auto box = tree->bounding_box(b.id);
        ASSERT_TRUE(box.has_value()) << b.id;
        EXPECT_NEAR(box->left, b.box.left, 0.5) << b.id;
        EXPECT_NEAR(box->top, b.box.top, 0.5) << b.id;
        EXPECT_NEAR(box->right, b.box.right, 0.5) << b.id;
        EXPECT_NEAR(box->bottom, b.box.bottom, 0.5) << b.id;
        EXPECT_TRUE(rasterize_element(*tree, b.id, 360, 360).ok()) << b.id;
    }
}

TEST(BuiltinFace, GradientsClipAndHandsAsDescribed) {
    const auto document = xml::Document::parse(face());
    ASSERT_TRUE(document.ok());
    const auto attribute = [&](xml::NodeId node, std::string_view name) {
        return std::string(document->attribute_value(node, name).value_or("(none)"));
    };
    // The viewBox "-180 -180 360 360" puts the origin at the centre of the 360-unit square.
    const xml::NodeId root = document->root_element();
    EXPECT_EQ(document->node(root).namespace_uri, xml::SVG_NAMESPACE);
    EXPECT_EQ(attribute(root, "width"), "360");
    EXPECT_EQ(attribute(root, "height"), "360");
    EXPECT_EQ(attribute(root, "viewBox"), "-180 -180 360 360");

    const struct {
        const char* id;
        const char* element;
    } definitions[] = {
        {"ringShine", "radialGradient"},   {"arrowOuterShine", "linearGradient"},
        {"arrowInnerShine", "linearGradient"}, {"ringLight", "radialGradient"},
        {"glassDepth", "linearGradient"},  {"glassVolume", "linearGradient"},
        {"glassGloss", "linearGradient"},  {"glassSpark", "radialGradient"},
        {"glassBounce", "radialGradient"}, {"glassRim", "linearGradient"},
        {"discClip", "clipPath"},          {"arrow", "g"},
    };
    // Each definition has its expected element name and is a direct child of a defs element.
    for (const auto& d : definitions) {
        const xml::NodeId node = document->find_by_id(d.id);
        ASSERT_NE(node, xml::NO_NODE) << d.id;
        EXPECT_EQ(document->node(node).local_name, d.element) << d.id;
        EXPECT_EQ(document->node(document->node(node).parent).local_name, "defs") << d.id;
    }
    // The glass gradients use only pure white or pure black stops.
    for (const char* id : {"glassDepth", "glassVolume", "glassGloss", "glassSpark", "glassBounce",
                           "glassRim"}) {
        for (std::string_view color : stop_colors(*document, id)) {
            EXPECT_TRUE(color == "#FFFFFF" || color == "#000000") << id << " " << color;
        }
    }

    // The ring light halo has seven stops, from offset 0.83 at half opacity to offset 1, fully
    // transparent.
    const std::vector<xml::NodeId> halo = collect_stops(*document, document->find_by_id("ringLight"));
    ASSERT_EQ(halo.size(), 7u);
    EXPECT_EQ(attribute(halo.front(), "offset"), "0.83");
    EXPECT_EQ(attribute(halo.front(), "stop-opacity"), "0.5");
    EXPECT_EQ(attribute(halo.back(), "offset"), "1");
    EXPECT_EQ(attribute(halo.back(), "stop-opacity"), "0");

    const xml::NodeId clip = document->find_by_id("discClip");
    const std::vector<xml::NodeId> circles = document->children(clip);
    const auto circle = std::find_if(circles.begin(), circles.end(), [&](xml::NodeId n) {
        return document->node(n).local_name == "circle";
    });
    ASSERT_NE(circle, circles.end());
    // A clip radius of 154.5 around the centre at 180 gives the glass box edges 180 - 154.5 = 25.5
    // and 180 + 154.5 = 334.5.
    EXPECT_EQ(attribute(*circle, "r"), "154.5");
    EXPECT_EQ(attribute(document->find_by_id("glass"), "clip-path"), "url(#discClip)");

    // Non-element children are skipped; each hand must hold exactly one element, a use whose
    // xlink:href points at #arrow.
    for (const char* hand : {"hour_hand", "minute_hand", "second_hand"}) {
        std::vector<std::string> uses;
        for (xml::NodeId child : document->children(document->find_by_id(hand))) {
            if (document->node(child).kind != xml::NodeKind::Element) continue;
            const xml::Attribute* href =
                document->attribute(child, xml::XLINK_NAMESPACE, "href");
            uses.push_back(document->node(child).local_name + " " +
                           (href != nullptr ? href->value : "(none)"));
        }
        EXPECT_EQ(uses, std::vector<std::string>{"use #arrow"}) << hand;
    }
}

TEST(BuiltinFace, TheTwoFillTagsRecolourTheirParts) {
    // The first request names the fire parts and the ring light, the second the shine parts, each
    // with its own colour.
    const std::vector<RecolorRequest> requests = {
        {{"ring_fire", "arrow_outer_fire", "arrow_inner_fire", "ring_light"}, true, {1, 2, 3}, {}},
        {{"ring_shine", "arrow_outer_shine", "arrow_inner_shine"}, true, {4, 5, 6}, {}},
    };
    log::LogCapture capture;
    const auto recolored = recolor_svg(face(), requests);
    ASSERT_TRUE(recolored.ok()) << recolored.error();
    // The recolouring must log no warning.
    EXPECT_TRUE(capture.messages(log::Level::Warn).empty());

    const auto document = xml::Document::parse(*recolored);
    ASSERT_TRUE(document.ok());
    for (const char* id : {"ring_fire", "arrow_outer_fire", "arrow_inner_fire"}) {
        // Parts given by fill get the first colour written as lower-case hexadecimal.
        EXPECT_EQ(document->attribute_value(document->find_by_id(id), "fill"), "#010203") << id;
    }
    EXPECT_EQ(stop_colors(*document, "ringLight"), std::vector<std::string_view>(7, "#010203"));
    for (const char* id : {"ringShine", "arrowOuterShine", "arrowInnerShine"}) {
        const auto colors = stop_colors(*document, id);
        EXPECT_FALSE(colors.empty()) << id;
        EXPECT_EQ(colors, std::vector<std::string_view>(colors.size(), "#040506")) << id;
    }

    // Nothing else changed: putting the face's colours back gives the face, and no red or
    // yellow literal was left out.
    std::string restored = *recolored;
    // Both new colours must be absent from the face, so turning each back into the face's red or
    // yellow must reproduce the face exactly.
    for (auto [now, was] : {std::pair{"#010203", "#FF0000"}, std::pair{"#040506", "#FFFF00"}}) {
        EXPECT_EQ(face().find(now), std::string_view::npos);
        // The search resumes at the replaced place, which no longer matches, so each occurrence is
        // replaced once.
        for (auto at = restored.find(now); at != std::string::npos; at = restored.find(now, at)) {
            restored.replace(at, 7, was);
        }
    }
    EXPECT_EQ(restored, face());
    // Only the option values of the metadata keep the face's colours.
    const std::string_view drawing =
        std::string_view(*recolored).substr(0, recolored->find("<metadata"));
    EXPECT_EQ(drawing.find("#FF0000"), std::string_view::npos);
    EXPECT_EQ(drawing.find("#FFFF00"), std::string_view::npos);
}

}  // namespace
}  // namespace vantorell::svg
