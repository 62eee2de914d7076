/*
 * Turns a face's SVG into ClockMetadata in fixed steps. It parses the XML, builds the option map
 * with the run's overrides, reads background and size, and hands each metadata child to
 * handle_tag. It then runs the optional check. Only after that, and only if some element names a
 * marker, is the SVG parsed a second time as a render tree for the marker phase. Only XML, check
 * and marker errors end the parse.
 */
#include "metadata/metadata_parser.h"

#include <fmt/format.h>

#include "metadata/face_options.h"
#include "metadata/marker_phase.h"
#include "metadata/metadata_tags.h"
#include "metadata/metadata_walk.h"
#include "metadata/size_attribute.h"

namespace vantorell {

namespace {

constexpr std::string_view BACKGROUND_KEY = "backgroundcolor";

}  // namespace

Result<xml::Document> parse_document(std::string_view svg) {
    auto doc = xml::Document::parse(svg);
    if (!doc.ok()) return make_error(fmt::format("Failed to parse SVG: {}", doc.error()));
    return doc;
}

Result<ClockMetadata> parse_metadata(std::string_view svg, const SettingsMap& settings) {
    // Passes an empty std::function, so the check step is skipped.
    return parse_metadata(svg, settings, nullptr);
}

Result<ClockMetadata> parse_metadata(std::string_view svg, const SettingsMap& settings,
                                     const MetadataCheck& check) {
    auto doc = parse_document(svg);
    if (!doc.ok()) return std::move(doc).take_error();

    // The map is complete before any formula is compiled, so every formula sees every option.
    const SettingsMap options =
        build_options_map(apply_setting_overrides(declared_options(*doc), settings));

    ClockMetadata metadata;
    metadata.background = options.get_color(BACKGROUND_KEY);
    // The face's own option wins; the run's settings only supply a background that the options
    // leave unset.
    if (!metadata.background) metadata.background = settings.get_color(BACKGROUND_KEY);
    // One copy of the options for all of the face's formulas.
    const FormulaOptions formula_options(options);
    metadata.size = parse_size(*doc, formula_options);

    MetadataChildWalk walk(*doc);
    while (const auto child = walk.next_metadata_child()) {
        handle_tag(*doc, *child, formula_options, metadata);
    }

    if (check) {
        auto checked = check(metadata);
        if (!checked.ok()) return std::move(checked).take_error();
    }
    // Faces without pivots or glyphs are never parsed as a render tree.
    if (needs_markers(metadata.elements)) {
        auto resolved = resolve_markers(svg, metadata.elements);
        if (!resolved.ok()) return std::move(resolved).take_error();
    }
    return metadata;
}

}  // namespace vantorell
