#include "win32_standins/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "win32_standins/time_picture.h"

namespace vantorell::win32 {
namespace {

struct OverrideSlot {
    std::mutex mutex;
    ScopedLocaleInfoOverride* active = nullptr;
};

OverrideSlot& override_slot() {
    static OverrideSlot slot;
    return slot;
}

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    auto continuation = [&](std::size_t k) {
        return k < text.size() && (byte(k) & 0xC0) == 0x80;
    };
    while (i < text.size()) {
        unsigned char b = byte(i);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
            cp = (char32_t(b & 0x1F) << 6) | (byte(i + 1) & 0x3F);
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            char32_t v = (char32_t(b & 0x0F) << 12) | (char32_t(byte(i + 1) & 0x3F) << 6) |
                         (byte(i + 2) & 0x3F);
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                length = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            char32_t v = (char32_t(b & 0x07) << 18) | (char32_t(byte(i + 1) & 0x3F) << 12) |
                         (char32_t(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                length = 4;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

// The user's LC_TIME time format, read through a locale object of its own so that the
// process's global locale stays untouched.
std::optional<std::string> user_c_time_format() {
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return std::nullopt;
    std::optional<std::string> format;
    if (const char* text = nl_langinfo_l(T_FMT, locale)) format = text;
    freelocale(locale);
    return format;
}

int query_c_library(const char16_t* locale_name, LCTYPE type, char16_t* buffer,
                    int buffer_units) {
    if (locale_name != LOCALE_NAME_USER_DEFAULT || type != LOCALE_STIMEFORMAT) return 0;
    std::optional<std::string> c_format = user_c_time_format();
    if (!c_format) return 0;
    return copy_locale_text(to_utf16(windows_time_picture(*c_format)), buffer, buffer_units);
}

}  // namespace

int copy_locale_text(std::u16string_view value, char16_t* buffer, int buffer_units) {
    std::size_t needed = value.size() + 1;
    if (needed > static_cast<std::size_t>(std::numeric_limits<int>::max()) || buffer_units < 0) return 0;
    if (buffer_units == 0) return static_cast<int>(needed);
    if (buffer == nullptr || needed > static_cast<std::size_t>(buffer_units)) return 0;
    value.copy(buffer, value.size());
    buffer[value.size()] = u'\0';
    return static_cast<int>(needed);
}

int get_locale_info_ex(const char16_t* locale_name, LCTYPE type, char16_t* buffer,
                       int buffer_units) {
    ScopedLocaleInfoOverride::Function function;
    {
        OverrideSlot& slot = override_slot();
        std::lock_guard lock(slot.mutex);
        if (slot.active) function = slot.active->function_;
    }
    if (function) return function(locale_name, type, buffer, buffer_units);
    return query_c_library(locale_name, type, buffer, buffer_units);
}

ScopedLocaleInfoOverride::ScopedLocaleInfoOverride(Function function)
    : function_(std::move(function)) {
    OverrideSlot& slot = override_slot();
    std::lock_guard lock(slot.mutex);
    previous_ = slot.active;
    slot.active = this;
}

ScopedLocaleInfoOverride::~ScopedLocaleInfoOverride() {
    OverrideSlot& slot = override_slot();
    std::lock_guard lock(slot.mutex);
    slot.active = previous_;
}

ScopedLocaleInfoOverride::Function ScopedLocaleInfoOverride::answering(std::u16string value) {
    return [value = std::move(value)](const char16_t*, LCTYPE, char16_t* buffer,
                                      int buffer_units) {
        return copy_locale_text(value, buffer, buffer_units);
    };
}

ScopedLocaleInfoOverride::Function ScopedLocaleInfoOverride::failing() {
    return [](const char16_t*, LCTYPE, char16_t*, int) { return 0; };
}

}  // namespace vantorell::win32
