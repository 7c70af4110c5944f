#include "platform/win32/win32_error_map.h"

#include <windows.h>

namespace txt2 {

ErrorNumber dos_error_from_win32(unsigned long code) {
  switch (code) {
    // A name that no file can have is a path that cannot be found.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kPathNotFound;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kDiskWriteError;
    // A pipe closed by its reader: the number the POSIX build reports.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return kClosedPipe;
    default:
      break;
  }
  // The device errors, write-protected disk to general failure, in the
  // order of the DOS device error codes.
  if (code >= ERROR_WRITE_PROTECT && code <= ERROR_GEN_FAILURE) {
    return static_cast<ErrorNumber>(kWriteProtected + (code - ERROR_WRITE_PROTECT));
  }
  if (code > 0xFFFF) return kGeneralFailure;
  return static_cast<ErrorNumber>(code);
}

}  // namespace txt2
