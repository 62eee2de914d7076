#include "view_format.h"

#include <fmt/format.h>

namespace vantorell {

namespace {

// Lower-casing the whole path with full Unicode rules cannot change the result: only
// ASCII endings are compared, no non-ASCII character lower-cases to one of their
// letters, and the length tests below can only fail paths that no ending matches.
bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

}  // namespace

Result<ViewFormat> ViewFormat::from_path(std::string_view path) {
    if (path.size() >= 4) {
        if (ends_with_ignoring_case(path, ".svg")) return ViewFormat(Svg);
        if (ends_with_ignoring_case(path, ".swf")) return ViewFormat(Swf);
        if (ends_with_ignoring_case(path, ".json") || ends_with_ignoring_case(path, ".lottie")) {
            return ViewFormat(Lottie);
        }
    }
    return make_error(fmt::format("Unsupported file format: {}. Supported: .svg, .swf, .json", path));
}

std::string_view ViewFormat::name() const {
    switch (value_) {
        case Svg: return "SVG Clock (metadata-driven)";
        case Swf: return "Flash SWF Animation";
        case Lottie: return "Lottie JSON Animation";
    }
    return "SVG Clock (metadata-driven)";
}

}  // namespace vantorell
