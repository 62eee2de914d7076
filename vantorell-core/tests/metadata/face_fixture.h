#pragma once

// Small clock faces written for the tests, and the parse that collects their warnings.

#include <string>
#include <string_view>
#include <vector>

#include "log/capture.h"
#include "metadata/metadata_parser.h"

namespace vantorell::testing {

// An SVG whose only metadata element holds `tags`; `attributes` go into its start tag, and
// `drawing` stands before it.
inline std::string face(std::string_view tags, std::string_view attributes = "",
                        std::string_view drawing = "") {
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"360\" height=\"360\">";
    text += drawing;
    text += "<vantorell";
    if (!attributes.empty()) text += " " + std::string(attributes);
    text += ">" + std::string(tags) + "</vantorell></svg>";
    return text;
}

struct Parsed {
    Result<ClockMetadata> metadata;
    std::vector<std::string> warnings;
    std::vector<std::string> all_messages;
};

inline Parsed parse_with_warnings(std::string_view svg, const SettingsMap& settings = {}) {
    log::LogCapture capture;
    auto metadata = parse_metadata(svg, settings);
    return Parsed{std::move(metadata), capture.messages(log::Level::Warn), capture.messages()};
}

}  // namespace vantorell::testing
