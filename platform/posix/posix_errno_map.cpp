#include "platform/posix/posix_errno_map.h"

#include <cerrno>

namespace txt2 {
namespace {

struct ErrnoNumber {
  int errno_value;
  ErrorNumber dos;
};

// Every errno the programs can meet, with its DOS number. EINTR never
// reaches here: the call is made again.
constexpr ErrnoNumber kErrnoNumbers[] = {
    {ENOENT, kFileNotFound},       {ENOTDIR, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound}, {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},   {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},        {EISDIR, kAccessDenied},
    {ETXTBSY, kAccessDenied},      {EBADF, kInvalidHandle},
    {ENOMEM, kInsufficientMemory}, {EPIPE, kClosedPipe},
    {EROFS, kWriteProtected},      {ENXIO, kDriveNotReady},
    {ENODEV, kDriveNotReady},
#ifdef ENOMEDIUM
    {ENOMEDIUM, kDriveNotReady},
#endif
    {EIO, kGeneralFailure},        {ENOSPC, kDiskWriteError},
    {EFBIG, kDiskWriteError},  // past the file size limit (ulimit -f)
#ifdef EDQUOT
    {EDQUOT, kDiskWriteError},
#endif
};

}  // namespace

ErrorNumber dos_error(int errno_value) {
  if (errno_value == 0) return kOk;
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    if (entry.errno_value == errno_value) return entry.dos;
  }
  // No DOS counterpart: never the errno's own value, which could pass for
  // another DOS error.
  return kUnknownFailure;
}

ErrorNumber dos_open_error(int errno_value, bool creating, bool parent_exists) {
  if (errno_value == ENOENT && (creating || !parent_exists)) return kPathNotFound;
  return dos_error(errno_value);
}

}  // namespace txt2
