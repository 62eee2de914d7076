/*
 * Wraps the registry calls into typed values and results. Names are converted to NUL-terminated
 * UTF-16, and values are converted to and from little-endian byte data. Every failing status
 * becomes a WindowsError. A RegistryKey owns its handle and closes it on move assignment and on
 * close, but never closes a predefined root. Reads retry with a larger buffer while the registry
 * reports more data.
 */
#include "registry_key.h"

#include <optional>

#include "win32_standins/utf16.h"

namespace vantorell {
namespace {

using namespace win32;

// UTF-16 with its NUL unit; nothing when the text holds a NUL of its own.
std::optional<std::u16string> wide(std::string_view text) {
    // A NUL inside the text would cut the name short once it is passed as a C string, so such text
    // is refused.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    return to_utf16(text);
}

}  // namespace

// Stored as UTF-16 little-endian, terminating NUL included: "ab" becomes the bytes 61 00 62 00 00
// 00, six in all.
RegistryValue RegistryValue::from_text(std::string_view text) {
    RegistryValue value{.data = {}, .type = REG_SZ};
    std::u16string units = to_utf16(text);
    units += u'\0';
    value.data.reserve(units.size() * 2);
    for (char16_t unit : units) {
        value.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return value;
}

// Four bytes, least significant first: 0x01020304 becomes 04 03 02 01.
RegistryValue RegistryValue::from_dword(std::uint32_t number) {
    RegistryValue value{.data = {}, .type = REG_DWORD};
    for (int shift = 0; shift < 32; shift += 8)
        value.data.push_back(static_cast<std::uint8_t>(number >> shift));
    return value;
}

// Only string types convert; any other type gives ERROR_BAD_FILE_TYPE. Bytes are paired
// little-endian, and an odd last byte is dropped. Trailing NULs are stripped, and the separators
// of a multi-string become newlines: "a\0b\0\0" gives "a\nb".
RegistryResult<std::string> RegistryValue::to_text() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return WindowsError{ERROR_BAD_FILE_TYPE};
    std::u16string units;
    units.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    if (type == REG_MULTI_SZ) {
        for (char16_t& unit : units)
            if (unit == u'\0') unit = u'\n';
    }
    return from_utf16(units);
}

// Self-assignment is a no-op. Otherwise the current handle is closed first, and the source is left
// holding 0, so only one object closes the handle.
RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
}

RegistryResult<RegistryKey> RegistryKey::open(const RegistryKey& parent, std::string_view path,
                                              DWORD options, REGSAM access) {
    // A path containing a NUL gives ERROR_BAD_PATHNAME without calling the registry.
    std::optional<std::u16string> sub_key = wide(path);
    if (!sub_key) return WindowsError{ERROR_BAD_PATHNAME};
    HKEY handle = 0;
    LSTATUS status = reg_open_key_ex(parent.handle_, sub_key->c_str(), options, access, &handle);
    if (status != ERROR_SUCCESS) return WindowsError{status};
    return RegistryKey(handle);
}

RegistryResult<std::pair<RegistryKey, RegistryKey::Disposition>> RegistryKey::create(
    const RegistryKey& parent, std::string_view path, DWORD options, REGSAM access) {
    std::optional<std::u16string> sub_key = wide(path);
    if (!sub_key) return WindowsError{ERROR_BAD_PATHNAME};
    HKEY handle = 0;
    DWORD disposition = 0;
    LSTATUS status = reg_create_key_ex(parent.handle_, sub_key->c_str(), 0, nullptr, options,
                                       access, nullptr, &handle, &disposition);
    if (status != ERROR_SUCCESS) return WindowsError{status};
    // Any disposition other than a newly created key is reported as opening an existing one.
    return std::pair{RegistryKey(handle), disposition == REG_CREATED_NEW_KEY
                                              ? Disposition::CreatedNew
                                              : Disposition::OpenedExisting};
}

// Starts with 2048 bytes. On ERROR_MORE_DATA, size holds the needed length, and the buffer is
// grown to it before retrying. The value may keep growing between attempts; after
// MAX_READ_ATTEMPTS tries the read gives ERROR_MORE_DATA. Types beyond REG_QWORD are refused.
RegistryResult<RegistryValue> read_value_with(const ValueQuery& query) {
    std::vector<std::uint8_t> buffer(2048);
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = REG_NONE;
    for (int attempt = 0; attempt < MAX_READ_ATTEMPTS; ++attempt) {
        LSTATUS status = query(&type, buffer.data(), &size);
        if (status == ERROR_MORE_DATA) {
            if (buffer.size() < size) buffer.resize(size);
            continue;
        }
        if (status != ERROR_SUCCESS) return WindowsError{status};
        if (type > REG_QWORD) return WindowsError{ERROR_BAD_FILE_TYPE};
        // Trims the buffer to the bytes actually written, never past its own length.
        buffer.resize(std::min<std::size_t>(size, buffer.size()));
        return RegistryValue{.data = std::move(buffer), .type = type};
    }
    return WindowsError{ERROR_MORE_DATA};
}

RegistryResult<RegistryValue> RegistryKey::read_value(std::string_view name) const {
    std::optional<std::u16string> value_name = wide(name);
    // A value name containing a NUL gives ERROR_INVALID_PARAMETER, unlike a path, which gives
    // ERROR_BAD_PATHNAME.
    if (!value_name) return WindowsError{ERROR_INVALID_PARAMETER};
    return read_value_with([&](DWORD* type, std::uint8_t* data, DWORD* size) {
        return reg_query_value_ex(handle_, value_name->c_str(), nullptr, type, data, size);
    });
}

RegistryResult<void> RegistryKey::write(std::string_view name,
                                        const RegistryValue& value) const {
    std::optional<std::u16string> value_name = wide(name);
    if (!value_name) return WindowsError{ERROR_INVALID_PARAMETER};
    // The bytes and type are passed exactly as the RegistryValue holds them, so text must already
    // carry its terminating NUL, as from_text gives it.
    LSTATUS status = reg_set_value_ex(handle_, value_name->c_str(), 0, value.type,
                                      value.data.data(), static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return WindowsError{status};
    return {};
}

RegistryResult<void> RegistryKey::write_text(std::string_view name,
                                             std::string_view text) const {
    return write(name, RegistryValue::from_text(text));
}

RegistryResult<void> RegistryKey::write_dword(std::string_view name,
                                              std::uint32_t value) const {
    return write(name, RegistryValue::from_dword(value));
}

RegistryResult<void> RegistryKey::delete_value(std::string_view name) const {
    std::optional<std::u16string> value_name = wide(name);
    if (!value_name) return WindowsError{ERROR_INVALID_PARAMETER};
    LSTATUS status = reg_delete_value(handle_, value_name->c_str());
    if (status != ERROR_SUCCESS) return WindowsError{status};
    return {};
}

void RegistryKey::close() {
    // Handles at or above PREDEFINED_KEYS_START are predefined roots and are never closed. The
    // handle is zeroed in every case, so a second close does nothing.
    if (handle_ != 0 && handle_ < PREDEFINED_KEYS_START) (void)reg_close_key(handle_);
    handle_ = 0;
}

}  // namespace vantorell
