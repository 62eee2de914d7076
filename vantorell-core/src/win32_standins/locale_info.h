#pragma once

// A stand-in for the Windows locale query GetLocaleInfoEx, answering LOCALE_STIMEFORMAT from
// the C library's locale (LC_TIME of the environment).

#include <cstdint>
#include <functional>
#include <string_view>

namespace vantorell::win32 {

using LCTYPE = std::uint32_t;

inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x00001003;
// The user's default locale is asked for with no locale name.
inline constexpr const char16_t* LOCALE_NAME_USER_DEFAULT = nullptr;

// Writes the value and its terminating NUL into buffer and gives the number of UTF-16 units
// written, the NUL included. With buffer_units 0 it writes nothing and gives the number
// needed. Gives 0 on failure: a locale name other than the user default, another type, a
// value that does not fit, or a locale that cannot be read.
int get_locale_info_ex(const char16_t* locale_name, LCTYPE type, char16_t* buffer,
                       int buffer_units);

// The buffer rule of the locale queries: copy value with a NUL into buffer, as above.
int copy_locale_text(std::u16string_view value, char16_t* buffer, int buffer_units);

// For tests: while an override lives, get_locale_info_ex answers through its function
// instead of the C library. Overrides nest; the previous one returns when this one ends.
class ScopedLocaleInfoOverride {
public:
    using Function = std::function<int(const char16_t* locale_name, LCTYPE type,
                                       char16_t* buffer, int buffer_units)>;

    explicit ScopedLocaleInfoOverride(Function function);
    ~ScopedLocaleInfoOverride();
    ScopedLocaleInfoOverride(const ScopedLocaleInfoOverride&) = delete;
    ScopedLocaleInfoOverride& operator=(const ScopedLocaleInfoOverride&) = delete;

    // An override that answers every query with this value (or fails when it does not fit).
    static Function answering(std::u16string value);
    // An override whose every query fails.
    static Function failing();

private:
    friend int get_locale_info_ex(const char16_t*, LCTYPE, char16_t*, int);
    Function function_;
    ScopedLocaleInfoOverride* previous_;
};

}  // namespace vantorell::win32
