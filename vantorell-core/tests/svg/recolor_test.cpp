/*
 * Tests recolor_svg, which takes SVG text and a list of RecolorRequest values and rewrites hex
 * colour literals in fill, stroke and stop-color attributes and style declarations under the
 * elements named by id. A fill request writes one colour; a tint request moves colours from one
 * colour towards another. Helpers wrap a body in an svg root, build the two kinds of request,
 * unwrap the result and collect the warnings logged by the recolor code. Expected outputs are
 * compared as whole strings, so any text a request does not change must come back byte for byte.
 * The last test passes a RecolorWork counter and bounds how many nodes a run may walk.
 */
#include "svg/recolor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/capture.h"
#include "settings/setting_value.h"

namespace vantorell::svg {
namespace {

// Declares the SVG and xlink namespaces on the root, so bodies can use xlink:href on gradients and
// prefixed attributes stay well formed.
std::string face(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
           body + "</svg>";
}

RecolorRequest fill(std::vector<std::string> ids, Rgb color) {
    // Positional fields: the ids, true to mark a fill, the colour to write, and an empty second
    // colour; tint passes false with its from and to colours.
    return {std::move(ids), true, color, {}};
}

RecolorRequest tint(std::vector<std::string> ids, Rgb from, Rgb to) {
    return {std::move(ids), false, from, to};
}

std::string recolored(const std::string& svg, const std::vector<RecolorRequest>& requests) {
    const auto result = recolor_svg(svg, requests);
    // A failure is recorded with its error text, and an empty string is returned so the calling
    // comparison fails instead of dereferencing an error.
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? *result : std::string();
}

std::vector<std::string> warnings(const log::LogCapture& capture) {
    std::vector<std::string> texts;
    for (const log::Record& record : capture.records()) {
        // Only Warn records from the recolor target are kept, so logging from other code or at
        // other levels cannot change the compared lists.
        if (record.level == log::Level::Warn && record.target == "vantorell_core::svg::recolor") {
            texts.push_back(record.message);
        }
    }
    return texts;
}

// Written back as #102030, since 16, 32 and 48 are 0x10, 0x20 and 0x30.
const Rgb SLATE{16, 32, 48};

TEST(RecolorSvg, NothingToDoGivesTheTextBackUnparsed) {
    const std::string broken = "<svg><g id='a' fill='#f00'></svg>";
    // An empty request list and a tint whose from and to colours are equal both count as nothing
    // to do, so the unclosed g is never parsed.
    EXPECT_EQ(recolored(broken, {}), broken);
    EXPECT_EQ(recolored(broken, {tint({"a"}, {1, 2, 3}, {1, 2, 3})}), broken);
    // A real fill forces a parse, which fails with the prefixed message instead of returning the
    // text.
    const auto refused = recolor_svg(broken, std::vector{fill({"a"}, SLATE)});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Failed to parse SVG: ")) << refused.error();
}

TEST(RecolorSvg, FillsChangeOnlyTheLiterals) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // Only #rgb and #rrggbb are literals; names, currentColor, four digits, rgb(), bad hex digits,
    // none and character references are left alone. An empty expected string means the drawing
    // must come back unchanged.
    const std::vector<Case> cases = {
        {"fill attribute", "<path id='p' fill=\"#FF0000\" d='M0 0'/>",
         "<path id='p' fill=\"#102030\" d='M0 0'/>"},
        {"style declaration with spaces",
         "<path id='p' style=\"fill:none; stroke: #abc ;opacity:0.5\"/>",
         "<path id='p' style=\"fill:none; stroke: #102030 ;opacity:0.5\"/>"},
        {"descendants and strokes", "<g id='p'><rect stroke='#fff'/><g><circle fill='#000000'/></g></g>",
         "<g id='p'><rect stroke='#102030'/><g><circle fill='#102030'/></g></g>"},
        {"not literals",
         "<g id='p' fill='red' stroke='currentColor'><rect fill='#ff00'/><rect fill='rgb(1,2,3)'/>"
         "<rect fill='#12345g'/><rect fill='none'/><rect fill='&#35;fff'/></g>",
         ""},
        {"white space around an attribute value stays", "<rect id='p' fill=' #f00\t'/>",
         "<rect id='p' fill=' #102030\t'/>"},
        {"other properties untouched", "<rect id='p' color='#f00' stop-color='#f00'/>", ""},
        {"prefixed fill attribute is not read",
         "<rect xmlns:x='urn:x' id='p' x:fill='#f00'/>", ""},
        {"prefixed style attribute is read",
         "<rect xmlns:x='urn:x' id='p' x:style='fill:#f00'/>",
         "<rect xmlns:x='urn:x' id='p' x:style='fill:#102030'/>"},
        {"declaration without colon and value with colons",
         "<rect id='p' style='bogus;fill:#f00:x;stroke:#f00'/>",
         "<rect id='p' style='bogus;fill:#f00:x;stroke:#102030'/>"},
        {"the id of several ids matches none", "<rect id='p q' fill='#f00'/>", ""},
        {"only the first element with the id",
         "<rect id='p' fill='#f00'/><rect id='p' fill='#f00'/>",
         "<rect id='p' fill='#102030'/><rect id='p' fill='#f00'/>"},
    };
    for (const Case& c : cases) {
        const std::string svg = face(c.body);
        const std::string expected = c.expected.empty() ? svg : face(c.expected);
        EXPECT_EQ(recolored(svg, {fill({"p"}, SLATE)}), expected) << c.name;
    }
}

// Both xlink:href and plain href chains are followed to the stops, quotes and spaces inside url()
// are allowed, and a url naming another file is not followed.
TEST(RecolorSvg, FollowsGradientReferences) {
    const std::string svg = face(
        "<defs>"
        "<linearGradient id='base'><stop offset='0' stop-color='#FF0000' stop-opacity='0.5'/>"
        "<stop offset='1' style='stop-color: #00f; stop-opacity: 0'/></linearGradient>"
        "<linearGradient id='link' xlink:href='#base'/>"
        "<radialGradient id='plain' href='#base'/>"
        "</defs>"
        "<path id='a' fill='url(#link)'/>"
        "<path id='b' stroke=\"url( '#plain' )\"/>"
        "<path id='c' fill='url(other.svg#base)'/>");
    const std::string expected = face(
        "<defs>"
        "<linearGradient id='base'><stop offset='0' stop-color='#102030' stop-opacity='0.5'/>"
        "<stop offset='1' style='stop-color: #102030; stop-opacity: 0'/></linearGradient>"
        "<linearGradient id='link' xlink:href='#base'/>"
        "<radialGradient id='plain' href='#base'/>"
        "</defs>"
        "<path id='a' fill='url(#link)'/>"
        "<path id='b' stroke=\"url( '#plain' )\"/>"
        "<path id='c' fill='url(other.svg#base)'/>");
    // Filling a reaches base through link, and filling b reaches it through plain; in both cases
    // the stops change and nothing is warned.
    for (const char* id : {"a", "b"}) {
        log::LogCapture capture;
        EXPECT_EQ(recolored(svg, {fill({id}, SLATE)}), expected) << id;
        EXPECT_TRUE(warnings(capture).empty()) << id;
    }
    log::LogCapture capture;
    // The reference to other.svg is neither followed nor warned about.
    EXPECT_EQ(recolored(svg, {fill({"c"}, SLATE)}), svg);
    EXPECT_TRUE(warnings(capture).empty());
}

TEST(RecolorSvg, GradientsWithoutStops) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> expected_warnings;
    };
    // A loop of references stops silently, and an unclosed url is ignored. A chain that ends at a
    // missing element is reported under the first gradient's id, g1 and not g2. A reference to
    // another file counts as no reference, and each url use warns again.
    const std::vector<Case> cases = {
        {"loop of references",
         "<linearGradient id='g1' href='#g2'/><linearGradient id='g2' href='#g1'/>"
         "<path id='p' fill='url(#g1)'/>",
         {}},
        {"missing gradient", "<path id='p' fill='url(#nowhere)'/>",
         {"Gradient nowhere not found or has no stops"}},
        {"chain ends at a missing element",
         "<linearGradient id='g1' href='#g2'/><path id='p' fill='url(#g1)'/>",
         {"Gradient g1 not found or has no stops"}},
        {"no reference", "<linearGradient id='g1'/><path id='p' fill='url(#g1)'/>",
         {"Gradient g1 not found or has no stops"}},
        {"reference to another file",
         "<linearGradient id='g1' href='x.svg#g2'/><path id='p' fill='url(#g1)'/>",
         {"Gradient g1 not found or has no stops"}},
        {"unclosed url", "<path id='p' fill='url(#g1'/>", {}},
        {"each use warns",
         "<g id='p'><path fill='url(#none)'/><path stroke='url(#none)'/></g>",
         {"Gradient none not found or has no stops", "Gradient none not found or has no stops"}},
    };
    for (const Case& c : cases) {
        log::LogCapture capture;
        const std::string svg = face(c.body);
        EXPECT_EQ(recolored(svg, {fill({"p"}, SLATE)}), svg) << c.name;
        EXPECT_EQ(warnings(capture), c.expected_warnings) << c.name;
    }
}

TEST(RecolorSvg, MissingTargetsAreReportedAndSkipped) {
    log::LogCapture capture;
    const std::string svg = face("<rect id='b' fill='#f00'/>");
    // Target a is missing from both requests, so it warns once per request, while b in the first
    // request is still filled.
    EXPECT_EQ(recolored(svg, {fill({"a", "b"}, SLATE), fill({"a"}, SLATE)}),
              face("<rect id='b' fill='#102030'/>"));
    EXPECT_EQ(warnings(capture),
              (std::vector<std::string>{"Recolor target a not found in the drawing",
                                        "Recolor target a not found in the drawing"}));
}

TEST(RecolorSvg, TheFirstRequestToReachALiteralDecides) {
    const std::string svg = face("<rect id='a' fill='#f00'/><rect id='b' fill='#f00'/>");
    // The fill on a comes first, so the tint only reaches b and turns its red into #0000ff.
    EXPECT_EQ(recolored(svg, {fill({"a"}, SLATE), tint({"a", "b"}, {255, 0, 0}, {0, 0, 255})}),
              face("<rect id='a' fill='#102030'/><rect id='b' fill='#0000ff'/>"));
    // The second fill also reaches a, but the first fill already decided its colour.
    EXPECT_EQ(recolored(svg, {fill({"a"}, {1, 1, 1}), fill({"a"}, {2, 2, 2})}),
              face("<rect id='a' fill='#010101'/><rect id='b' fill='#f00'/>"));
}

TEST(RecolorSvg, MetadataAndGradientTargets) {
    // A metadata tag with the id, before the drawing, is found and has nothing to change.
    log::LogCapture capture;
    const std::string svg = face(
        "<metadata><fill id='p' value='$c'/></metadata><rect id='p' fill='#f00'/>"
        "<linearGradient id='g'><stop stop-color='#f00'/></linearGradient>");
    // The gradient g is found, but a fill aimed at the gradient itself leaves its stop unchanged.
    EXPECT_EQ(recolored(svg, {fill({"p"}, SLATE), fill({"g"}, SLATE)}), svg);
    EXPECT_TRUE(warnings(capture).empty());
}

TEST(RecolorSvg, UseElementsAreNotFollowed) {
    const std::string svg = face(
        "<defs><path id='shape' fill='#f00'/></defs><g id='hand'><use href='#shape'/></g>");
    // The path reached only through use keeps its colour.
    EXPECT_EQ(recolored(svg, {fill({"hand"}, SLATE)}), svg);
}

TEST(TintColor, MovesColoursInOklch) {
    struct Case {
        const char* literal;
        const char* from;
        const char* to;
        const char* result;
    };
    // When the literal equals from, it lands exactly on to. A grey from takes the hue of the to
    // colour. White becomes grey and black stays black.
    const Case cases[] = {
        {"#ff0000", "#ff0000", "#0000ff", "#0000ff"},
        {"#0000ff", "#0000ff", "#ff0000", "#a40000"},  // never lighter
        {"#ffffff", "#ff0000", "#0000ff", "#a4a4a4"},
        {"#000000", "#ff0000", "#0000ff", "#000000"},
        {"#808080", "#808080", "#0000ff", "#0000ff"},  // grey from: the to colour's hue
        {"#ff0000", "#808080", "#0000ff", "#0034f4"},
        {"#800000", "#ff0000", "#ffff00", "#454500"},
    };
    for (const Case& c : cases) {
        const std::string svg = face(std::string("<rect id='p' fill='") + c.literal + "'/>");
        const std::string expected = face(std::string("<rect id='p' fill='") + c.result + "'/>");
        // The colour strings in the table are dereferenced without a check, so each must parse.
        EXPECT_EQ(recolored(svg, {tint({"p"}, *parse_color(c.from), *parse_color(c.to))}), expected)
            << c.literal << " " << c.from << " " << c.to;
    }
}

TEST(RecolorSvg, ThreeDigitLiteralsGrow) {
    const std::string svg = face("<rect id='p' fill='#abc' stroke='#ABCDEF'/>");
    // The tint with equal colours is nothing to do, so the fill reaches both literals. 170, 187
    // and 204 are 0xaa, 0xbb and 0xcc, so #abc and #ABCDEF both become #aabbcc.
    EXPECT_EQ(recolored(svg, {tint({"p"}, {0, 0, 0}, {0, 0, 0}), fill({"p"}, {170, 187, 204})}),
              face("<rect id='p' fill='#aabbcc' stroke='#aabbcc'/>"));
}

}  // namespace
}  // namespace vantorell::svg

namespace vantorell::svg {
namespace {

// Ten times the entity below, `levels` times over, from one copy of `content`.
std::string nested_entities(const std::string& content, int levels) {
    std::string doctype = "<!DOCTYPE svg [<!ENTITY e0 \"" + content + "\">";
    for (int level = 1; level <= levels; ++level) {
        doctype += "<!ENTITY e" + std::to_string(level) + " \"";
        // Each level holds ten references to the level below, so with 4 levels e4 expands to 10^4
        // = 10000 copies of content.
        for (int i = 0; i < 10; ++i) doctype += "&e" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    return doctype + "]>";
}

TEST(RecolorSvg, ManyRequestsLookTheirIdsUpWithoutWalkingTheFace) {
    struct Case {
        const char* name;
        std::string svg;
        std::vector<RecolorRequest> requests;
        std::string expected;
    };
    std::string rects, filled;
    std::vector<RecolorRequest> one_each;
    // Each request names its own rect and r0, so r0 is named 10000 times, but only the first
    // request can change it.
    for (int i = 0; i < 10000; ++i) {
        const std::string id = "r" + std::to_string(i);
        rects += "<rect id='" + id + "' fill='#000'/>";
        filled += "<rect id='" + id + "' fill='#102030'/>";
        one_each.push_back(fill({id, "r0"}, {16, 32, 48}));
    }
    // After expansion the face holds 10000 entity-made copies of rect a, followed by the one
    // written out.
    const std::string entities = nested_entities("<rect id='a' fill='#000'/>", 4) +
                                 face("&e4;<rect id='a' fill='#000'/>");
    // 100000 identical requests all name a.
    const std::vector<RecolorRequest> same_id(100000, fill({"a"}, {16, 32, 48}));
    const std::vector<Case> cases = {
        {"written out", face(rects), one_each, face(filled)},
        // The first element with the id is written by the reference: nothing to change.
        {"through entities", entities, same_id, entities},
    };
    for (const Case& c : cases) {
        // Nodes are counted on the parsed document, so the entity case counts every expanded copy.
        const auto nodes = xml::Document::parse(c.svg)->size();
        RecolorWork work;
        const auto result = recolor_svg(c.svg, c.requests, work);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
        EXPECT_EQ(*result, c.expected) << c.name;
        // One index, then a lookup and the target's own nodes per id.
        std::size_t ids = 0;
        for (const RecolorRequest& request : c.requests) ids += request.ids.size();
        // The budget is the node count plus 40000 for the 20000 ids written out, and the node
        // count plus 200000 for the 100000 ids through entities. A walk of the whole face for each
        // request would go far beyond either.
        EXPECT_LE(work.nodes_walked, nodes + 2 * ids) << c.name;
    }
}

}  // namespace
}  // namespace vantorell::svg
