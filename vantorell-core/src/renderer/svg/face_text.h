#pragma once

// The SVG text of a clock face: from the built-in bytes or from a clock file.

#include <optional>
#include <string>
#include <string_view>

#include "clock_source.h"
#include "renderer/create_error.h"
#include "result.h"

namespace vantorell::renderer {

// Fatal for the formats that cannot be drawn; nothing for SVG.
std::optional<CreateError> unsupported_format(ViewFormat format);

// The whole content of a regular file. Anything else (a folder, a FIFO, a device, a socket)
// is refused before a byte is read, so that a named pipe cannot hang the start and a device
// cannot fill the memory. Errors are the reason alone.
Result<std::string> read_regular_file(const std::string& path);

// Nothing when `text` is well-formed UTF-8, else where and why it is not.
std::optional<std::string> utf8_error(std::string_view text);

// The face's text by the source's kind; a file logs "Loading SVG file: {}" and
// "SVG loaded: {} bytes". Errors: Fatal "Failed to load SVG: {}".
CreateResult<std::string> load_face_text(const ClockSource& source);

}  // namespace vantorell::renderer
