#pragma once

// Windows error codes as the stand-ins give them, and their system message texts.

#include <string>

#include "win32_standins/win32_types.h"

namespace vantorell::win32 {

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_INVALID_DRIVE = 15;
inline constexpr LSTATUS ERROR_WRITE_PROTECT = 19;
inline constexpr LSTATUS ERROR_BAD_NETPATH = 53;
inline constexpr LSTATUS ERROR_BAD_NET_NAME = 67;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_DISK_FULL = 112;
inline constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
inline constexpr LSTATUS ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LSTATUS ERROR_BAD_FILE_TYPE = 222;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;
inline constexpr LSTATUS ERROR_IO_DEVICE = 1117;

// The system's message for a code, as FormatMessageW gives it ("Access is denied.").
std::string system_message(LSTATUS code);

// The message with its code, the form errors are shown in: "Access is denied. (os error 5)".
std::string describe_error(LSTATUS code);

// The Windows code closest to a C library errno value.
LSTATUS error_from_errno(int error);

}  // namespace vantorell::win32
