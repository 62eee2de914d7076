/*
 * Answers GetLocaleInfoEx-style queries. get_locale_info_ex copies the function of the innermost
 * live ScopedLocaleInfoOverride while holding a mutex and calls it after releasing the lock. With
 * no override, it reads the environment's LC_TIME time format and converts it to a Windows time
 * picture in UTF-16. Overrides form a stack linked through previous_. Every answer follows
 * copy_locale_text's buffer rule.
 */
#include "win32_standins/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "win32_standins/time_picture.h"
#include "win32_standins/utf16.h"

namespace vantorell::win32 {
namespace {

struct OverrideSlot {
    std::mutex mutex;
    ScopedLocaleInfoOverride* active = nullptr;
};

OverrideSlot& override_slot() {
    // The function-local static is built on first use, and C++ makes that first use thread-safe.
    static OverrideSlot slot;
    return slot;
}

// The user's LC_TIME time format, read through a locale object of its own so that the
// process's global locale stays untouched.
std::optional<std::string> user_c_time_format() {
    // An empty locale name takes LC_TIME from the environment into a locale object of its own.
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return std::nullopt;
    std::optional<std::string> format;
    // The text is copied before freelocale, because the string nl_langinfo_l returns belongs to
    // the locale object.
    if (const char* text = nl_langinfo_l(T_FMT, locale)) format = text;
    freelocale(locale);
    return format;
}

int query_c_library(const char16_t* locale_name, LCTYPE type, char16_t* buffer,
                    int buffer_units) {
    // Only the user default, a null name, and the time format are answered; every other query
    // gives 0.
    if (locale_name != LOCALE_NAME_USER_DEFAULT || type != LOCALE_STIMEFORMAT) return 0;
    std::optional<std::string> c_format = user_c_time_format();
    if (!c_format) return 0;
    return copy_locale_text(to_utf16(windows_time_picture(*c_format)), buffer, buffer_units);
}

}  // namespace

int copy_locale_text(std::u16string_view value, char16_t* buffer, int buffer_units) {
    // Example: "HH:mm" has 5 units, so 6 are needed. A buffer_units of 0 gives 6, 5 gives 0, and 6
    // writes the text and gives 6.
    std::size_t needed = value.size() + 1;
    // A size that int cannot hold, or a negative buffer size, fails.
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
        // The function is copied so it runs outside the lock; an override may then call
        // get_locale_info_ex itself without deadlocking on the mutex.
        if (slot.active) function = slot.active->function_;
    }
    if (function) return function(locale_name, type, buffer, buffer_units);
    return query_c_library(locale_name, type, buffer, buffer_units);
}

ScopedLocaleInfoOverride::ScopedLocaleInfoOverride(Function function)
    : function_(std::move(function)) {
    OverrideSlot& slot = override_slot();
    std::lock_guard lock(slot.mutex);
    // The destructor puts previous_ back, so nesting works only when overrides end in the reverse
    // order of their creation.
    previous_ = slot.active;
    slot.active = this;
}

ScopedLocaleInfoOverride::~ScopedLocaleInfoOverride() {
    OverrideSlot& slot = override_slot();
    std::lock_guard lock(slot.mutex);
    slot.active = previous_;
}

ScopedLocaleInfoOverride::Function ScopedLocaleInfoOverride::answering(std::u16string value) {
    // The value is moved into the closure; the locale name and type are ignored.
    return [value = std::move(value)](const char16_t*, LCTYPE, char16_t* buffer,
                                      int buffer_units) {
        return copy_locale_text(value, buffer, buffer_units);
    };
}

ScopedLocaleInfoOverride::Function ScopedLocaleInfoOverride::failing() {
    return [](const char16_t*, LCTYPE, char16_t*, int) { return 0; };
}

}  // namespace vantorell::win32
