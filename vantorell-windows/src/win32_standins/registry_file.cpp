/*
 * Turns a key file's text into a list of lines and back. parse checks the header, splits the rest
 * at line feeds and tries each line as a value line; any line that fails is kept as its raw text,
 * so text() writes it back unchanged. find, set and erase work only on the value entries, matched
 * by exact UTF-16 name. find and set use the first match, while erase removes every match.
 */
#include "win32_standins/registry_file.h"

#include <charconv>

#include <fmt/format.h>

namespace vantorell::win32 {
namespace {

// Value of one hex digit in either case, or -1; every caller then rejects the whole line.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string quote_name(std::u16string_view name) {
    std::string out = "\"";
    for (char16_t unit : name) {
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit <= 0x7E) {
            out += static_cast<char>(unit);
        } else {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(unit));
        }
    }
    out += '"';
    return out;
}

// Reads a quoted name from the front of text, leaving text after the closing quote.
std::optional<std::u16string> unquote_name(std::string_view& text) {
    if (!text.starts_with('"')) return std::nullopt;
    std::u16string name;
    std::size_t i = 1;
    // Stops at the first unescaped quote. A raw control or non-ASCII byte, a bad escape or a
    // missing closing quote rejects the name.
    while (i < text.size() && text[i] != '"') {
        char c = text[i];
        if (c == '\\') {
            if (i + 1 >= text.size()) return std::nullopt;
            char next = text[i + 1];
            if (next == '"' || next == '\\') {
                name += static_cast<char16_t>(next);
                i += 2;
                continue;
            }
            if (next != 'u' || i + 6 > text.size()) return std::nullopt;
            unsigned unit = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                int digit = hex_digit(text[k]);
                if (digit < 0) return std::nullopt;
                unit = unit * 16 + static_cast<unsigned>(digit);
            }
            name += static_cast<char16_t>(unit);
            i += 6;
        } else if (c >= 0x20 && c <= 0x7E) {
            name += static_cast<char16_t>(c);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // The text ended before the closing quote.
    if (i >= text.size()) return std::nullopt;
    text.remove_prefix(i + 1);
    return name;
}

// Parses `value "<name>" <type>[ <hex>]`; for example, `value "a" 3 0aff` gives type 3 and the
// bytes 0x0a, 0xff. Any other shape gives nothing, and so does a type that is not a decimal
// fitting 32 bits or a data part of odd length or with non-hex digits. The caller then keeps the
// line as text.
std::optional<StoredValue> parse_value_line(std::string_view line) {
    constexpr std::string_view kPrefix = "value ";
    if (!line.starts_with(kPrefix)) return std::nullopt;
    line.remove_prefix(kPrefix.size());
    std::optional<std::u16string> name = unquote_name(line);
    if (!name || !line.starts_with(' ')) return std::nullopt;
    line.remove_prefix(1);
    StoredValue value{.name = std::move(*name), .type = 0, .data = {}};
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value.type);
    if (error != std::errc() || end == line.data()) return std::nullopt;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    // No data part means an empty byte list, which text() writes back the same way.
    if (line.empty()) return value;
    if (!line.starts_with(' ')) return std::nullopt;
    line.remove_prefix(1);
    // Two hex digits per byte; upper-case digits are read, but text() writes lower case.
    if (line.size() % 2 != 0) return std::nullopt;
    value.data.reserve(line.size() / 2);
    for (std::size_t i = 0; i < line.size(); i += 2) {
        int high = hex_digit(line[i]);
        int low = hex_digit(line[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        value.data.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return value;
}

}  // namespace

std::optional<RegistryFile> RegistryFile::parse(std::string_view text) {
    RegistryFile file;
    // An empty text is a key with no values, not an error.
    if (text.empty()) return file;
    std::size_t header_end = text.find('\n');
    // With no line feed, header_end is npos and substr takes the whole text, so a file holding
    // only the header passes this check.
    if (text.substr(0, header_end) != REGISTRY_FILE_HEADER) return std::nullopt;
    if (header_end == std::string_view::npos) return file;
    text.remove_prefix(header_end + 1);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line feed, and text() adds one. An empty line between two
        // line feeds is kept as an empty raw line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (std::optional<StoredValue> value = parse_value_line(line)) {
            file.lines_.emplace_back(std::move(*value));
        } else {
            file.lines_.emplace_back(std::string(line));
        }
    }
    return file;
}

std::string RegistryFile::text() const {
    std::string out(REGISTRY_FILE_HEADER);
    out += '\n';
    for (const auto& line : lines_) {
        if (const auto* value = std::get_if<StoredValue>(&line)) {
            out += "value ";
            out += quote_name(value->name);
            out += fmt::format(" {}", value->type);
            if (!value->data.empty()) {
                out += ' ';
                for (std::uint8_t byte : value->data) out += fmt::format("{:02x}", byte);
            }
        } else {
            out += std::get<std::string>(line);
        }
        out += '\n';
    }
    return out;
}

// The returned pointer points into lines_, so a later set that appends, or an erase, can leave it
// dangling.
const StoredValue* RegistryFile::find(std::u16string_view name) const {
    for (const auto& line : lines_) {
        if (const auto* value = std::get_if<StoredValue>(&line); value && value->name == name)
            return value;
    }
    return nullptr;
}

// A match keeps its place in the file; only a name no value has is appended.
void RegistryFile::set(StoredValue value) {
    for (auto& line : lines_) {
        if (auto* stored = std::get_if<StoredValue>(&line); stored && stored->name == value.name) {
            *stored = std::move(value);
            return;
        }
    }
    lines_.emplace_back(std::move(value));
}

// Removes every value of that name, including duplicates a parsed file may hold; the result
// compares the sizes before and after.
bool RegistryFile::erase(std::u16string_view name) {
    std::size_t before = lines_.size();
    std::erase_if(lines_, [&](const auto& line) {
        const auto* value = std::get_if<StoredValue>(&line);
        return value && value->name == name;
    });
    return lines_.size() != before;
}

}  // namespace vantorell::win32
