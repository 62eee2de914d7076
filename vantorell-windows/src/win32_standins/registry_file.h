#pragma once

// The text form of one registry key's file. The first line is the header; then one line per
// value: `value "<name>" <type> <data>`, the name's UTF-16 units written as printable ASCII
// or \uXXXX (\" and \\ escaped), the type in decimal, the data in lower-case hex (nothing for
// no bytes). Names and data of any value are kept unit for unit and byte for byte. Lines that
// are not values are kept as they stand when the file is written again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorell::win32 {

inline constexpr std::string_view REGISTRY_FILE_HEADER = "vantorell-registry-key 1";

struct StoredValue {
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

class RegistryFile {
public:
    // Nothing when the text is not a key file of ours (another header, or none); an empty
    // text is a key without values.
    static std::optional<RegistryFile> parse(std::string_view text);
    std::string text() const;

    // The value of that name (names match unit for unit), or nothing.
    const StoredValue* find(std::u16string_view name) const;
    // Replaces the first value of that name, or adds the value at the end.
    void set(StoredValue value);
    // Whether a value of that name was there.
    bool erase(std::u16string_view name);

private:
    // A value, or a line this version does not understand (without its line feed).
    std::vector<std::variant<StoredValue, std::string>> lines_;
};

}  // namespace vantorell::win32
