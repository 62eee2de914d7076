#include "win32_standins/windows_error.h"

#include <cerrno>

#include <fmt/format.h>

namespace vantorell::win32 {

std::string system_message(LSTATUS code) {
    switch (code) {
        case ERROR_SUCCESS: return "The operation completed successfully.";
        case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED: return "Access is denied.";
        case ERROR_INVALID_HANDLE: return "The handle is invalid.";
        case ERROR_INVALID_DRIVE: return "The system cannot find the drive specified.";
        case ERROR_WRITE_PROTECT: return "The media is write protected.";
        case ERROR_BAD_NETPATH: return "The network path was not found.";
        case ERROR_BAD_NET_NAME: return "The network name cannot be found.";
        case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
        case ERROR_DISK_FULL: return "There is not enough space on the disk.";
        case ERROR_BAD_PATHNAME: return "The specified path is invalid.";
        case ERROR_FILENAME_EXCED_RANGE: return "The filename or extension is too long.";
        case ERROR_BAD_FILE_TYPE:
            return "The file type being saved or retrieved has been blocked.";
        case ERROR_MORE_DATA: return "More data is available.";
        case ERROR_BADDB: return "The configuration registry database is corrupt.";
        case ERROR_KEY_DELETED:
            return "Illegal operation attempted on a registry key that has been marked for "
                   "deletion.";
        case ERROR_IO_DEVICE:
            return "The request could not be performed because of an I/O device error.";
        default: return "Unknown error";
    }
}

std::string describe_error(LSTATUS code) {
    // Code 5 gives "Access is denied. (os error 5)"; an unlisted code 42 gives "Unknown error (os
    // error 42)".
    return fmt::format("{} (os error {})", system_message(code), code);
}

LSTATUS error_from_errno(int error) {
    switch (error) {
        // errno 0 means nothing failed.
        case 0: return ERROR_SUCCESS;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        // A path part that is not a folder and a symbolic-link loop both mean the path cannot be
        // followed.
        case ELOOP: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case ENOSPC:
        case EDQUOT:
        // An exhausted quota and a file grown past its size limit are both reported as a full
        // disk.
        case EFBIG: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        // Every other errno is reported as a device error.
        default: return ERROR_IO_DEVICE;
    }
}

}  // namespace vantorell::win32
