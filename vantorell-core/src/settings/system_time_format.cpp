#include "settings/system_time_format.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "log/log.h"
#include "win32_standins/locale_info.h"

namespace vantorell {

TimeFormat system_time_format() {
    std::array<char16_t, 80> buffer{};
    int count = win32::get_locale_info_ex(win32::LOCALE_NAME_USER_DEFAULT,
                                          win32::LOCALE_STIMEFORMAT, buffer.data(),
                                          static_cast<int>(buffer.size()));
    // 0 is a failure, also a picture too long for the buffer.
    TimeFormat format = TimeFormat::Hours24;
    if (count > 0) {
        std::size_t units =
            std::min<std::size_t>(static_cast<std::size_t>(count) - 1, buffer.size());
        // A "t" (the AM/PM mark) never occurs inside a surrogate pair, so the units can be
        // searched as they are.
        std::u16string_view picture(buffer.data(), units);
        if (picture.find(u't') != std::u16string_view::npos) format = TimeFormat::Hours12;
    }
    log::info("vantorell_core::settings::system", "System time format: {} hours",
              format == TimeFormat::Hours12 ? "12" : "24");
    return format;
}

}  // namespace vantorell
