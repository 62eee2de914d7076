#pragma once

// Faces with very many metadata tags, written out or blown up from a few hundred bytes
// through nested entities, as crafted faces do.

#include <string>
#include <string_view>

namespace vantorell::testing {

// A face whose metadata holds `options`, then `count` copies of `tag` (count a power of ten),
// and whose drawing is `drawing`. Through entities, the copies are written as one reference to
// an entity that holds ten references to the one below, down to the tag itself.
inline std::string many_tags(std::string_view options, std::string_view tag, int count,
                             bool through_entities, std::string_view drawing = "") {
    std::string doctype;
    std::string tags;
    if (through_entities) {
        doctype = "<!DOCTYPE svg [<!ENTITY t0 \"" + std::string(tag) + "\">";
        int level = 0;
        for (int n = 1; n < count; n *= 10) {
            ++level;
            doctype += "<!ENTITY t" + std::to_string(level) + " \"";
            for (int i = 0; i < 10; ++i) doctype += "&t" + std::to_string(level - 1) + ";";
            doctype += "\">";
        }
        doctype += "]>\n";
        tags = "&t" + std::to_string(level) + ";";
    } else {
        for (int i = 0; i < count; ++i) tags += tag;
    }
    return doctype + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"360\" height=\"360\">" +
           std::string(drawing) + "<vantorell>" + std::string(options) + tags +
           "</vantorell></svg>";
}

}  // namespace vantorell::testing
