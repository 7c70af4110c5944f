/*
 * Translates errno values into DOS error numbers through one switch; the variant for opens settles
 * only the ambiguous ENOENT itself and leaves the rest to that switch.
 */
#include "platform/posix/errno_map.h"

#include <cerrno>

namespace txt2 {

ErrorNumber dos_error(int errno_value) {
  switch (errno_value) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case EROFS: return kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return kDriveNotReady;
    case EIO: return kGeneralFailure;
    case ENOSPC:
    case EFBIG:  // past the file size limit (ulimit -f)
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kDiskWriteError;
    // An errno without a case keeps its own number: EPIPE, 32 on Linux, comes out equal to
    // kClosedPipe.
    default: return static_cast<ErrorNumber>(errno_value);
  }
}

ErrorNumber dos_open_error(int errno_value, bool creating, bool parent_exists) {
  // Creating would make a missing file, so ENOENT is then taken as a missing folder (3); otherwise
  // an existing parent gives 2.
  if (errno_value == ENOENT && (creating || !parent_exists)) return kPathNotFound;
  return dos_error(errno_value);
}

}  // namespace txt2
