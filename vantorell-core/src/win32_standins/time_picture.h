#pragma once

#include <string>
#include <string_view>

namespace vantorell::win32 {

// Translates a C library time format (nl_langinfo(T_FMT), such as "%I:%M:%S %p") into a
// Windows time picture ("hh:mm:ss tt"): h/hh and H/HH for 12- and 24-hour hours, m/mm, s/ss,
// tt for the AM/PM mark; literal letters are quoted ('h'), a quote is doubled. Conversions
// with no Windows counterpart, such as %Z, are left out. A 12-hour picture always gets the
// mark (" tt" at the end when the C format has none), as Windows' own 12-hour pictures have.
// UTF-8 in, UTF-8 out.
std::string windows_time_picture(std::string_view c_format);

}  // namespace vantorell::win32
