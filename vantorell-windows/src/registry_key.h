#pragma once

// The thin key and value layer over the registry calls that the settings store uses. Every
// failure carries the Windows error code that the call returned.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "win32_standins/registry.h"

namespace vantorell {

struct WindowsError {
    win32::LSTATUS code;
    // The system's message with the code: "Access is denied. (os error 5)".
    std::string message() const { return win32::describe_error(code); }
};

template <class T>
class [[nodiscard]] RegistryResult {
public:
    RegistryResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    RegistryResult(WindowsError error) : state_(std::in_place_index<1>, error) {}
    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& value() const& { return std::get<0>(state_); }
    WindowsError error() const { return std::get<1>(state_); }

private:
    std::variant<T, WindowsError> state_;
};

template <>
class [[nodiscard]] RegistryResult<void> {
public:
    RegistryResult() = default;
    RegistryResult(WindowsError error) : code_(error.code) {}
    bool ok() const { return code_ == win32::ERROR_SUCCESS; }
    explicit operator bool() const { return ok(); }
    WindowsError error() const { return WindowsError{code_}; }

private:
    win32::LSTATUS code_ = win32::ERROR_SUCCESS;
};

// The raw data of one value and its type number (REG_NONE to REG_QWORD).
struct RegistryValue {
    std::vector<std::uint8_t> data;
    win32::DWORD type = win32::REG_NONE;

    // REG_SZ: the text as UTF-16 little-endian with one NUL unit.
    static RegistryValue from_text(std::string_view text);
    // REG_DWORD: 4 bytes, least significant first.
    static RegistryValue from_dword(std::uint32_t value);
    // The text of a REG_SZ, REG_EXPAND_SZ (not expanded) or REG_MULTI_SZ value (its NULs
    // between texts as line feeds), every trailing NUL removed; an odd last byte is ignored
    // and an unpaired surrogate becomes U+FFFD. Other types: ERROR_BAD_FILE_TYPE.
    RegistryResult<std::string> to_text() const;

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// One open key handle, owned: closed once, when its owner lets it go. The predefined roots
// are wrapped too and never closed.
class RegistryKey {
public:
    enum class Disposition { CreatedNew, OpenedExisting };

    static RegistryKey current_user() { return RegistryKey(win32::HKEY_CURRENT_USER); }

    // Paths and names go to the registry as UTF-16 with a NUL unit; a path or name with a
    // NUL inside is refused rather than cut short.
    static RegistryResult<RegistryKey> open(const RegistryKey& parent, std::string_view path,
                                            win32::DWORD options, win32::REGSAM access);
    static RegistryResult<std::pair<RegistryKey, Disposition>> create(
        const RegistryKey& parent, std::string_view path, win32::DWORD options,
        win32::REGSAM access);

    RegistryResult<RegistryValue> read_value(std::string_view name) const;
    RegistryResult<void> write_text(std::string_view name, std::string_view text) const;
    RegistryResult<void> write_dword(std::string_view name, std::uint32_t value) const;
    RegistryResult<void> delete_value(std::string_view name) const;
    void close();

    win32::HKEY handle() const { return handle_; }

    RegistryKey(RegistryKey&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { close(); }

private:
    explicit RegistryKey(win32::HKEY handle) : handle_(handle) {}
    RegistryResult<void> write(std::string_view name, const RegistryValue& value) const;
    win32::HKEY handle_;  // 0: nothing held
};

// The read loop of read_value over one query call (type, buffer, size in and out): starts
// with 2048 bytes and grows the buffer on each ERROR_MORE_DATA, at most
// MAX_READ_ATTEMPTS times, so a value that keeps growing cannot hold it forever.
inline constexpr int MAX_READ_ATTEMPTS = 16;
using ValueQuery = std::function<win32::LSTATUS(win32::DWORD* type, std::uint8_t* data,
                                                win32::DWORD* size)>;
RegistryResult<RegistryValue> read_value_with(const ValueQuery& query);

}  // namespace vantorell
