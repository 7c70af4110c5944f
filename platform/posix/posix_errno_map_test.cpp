/*
 * Checks the errno translation at three levels: single values through dos_error, the open and
 * create rules that dos_open_error puts before it, and the contract shared with other error maps.
 * The tests hold no state, so their order does not matter.
 */
#include "platform/posix/posix_errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/error_contract.h"

namespace txt2 {
namespace {

// Expected values are plain numbers, not the named constants, so a constant whose value changes
// fails here too.
TEST(ErrnoMap, ReadWriteAndCloseErrorsKeepTheDosNumbering) {
  struct Case {
    int errno_value;
    ErrorNumber expected;
  } cases[] = {
      {ENOENT, 2},
      {ENOTDIR, 3},
      {ENAMETOOLONG, 3},
      {EMFILE, 4},
      {ENFILE, 4},
      {EACCES, 5},
      {EPERM, 5},
      {EISDIR, 5},
      {ETXTBSY, 5},
      {EBADF, 6},
      {EROFS, 150},
      {ENXIO, 152},
      {ENODEV, 152},
      {ENOMEDIUM, 152},
      {EIO, 162},
      {ENOSPC, 101},
      {EDQUOT, 101},
      {EFBIG, 101},
      {EPIPE, 32},
      {ENOMEM, 8},
      // No DOS counterpart: 31, never the errno's own number.
      {EINVAL, 31},
      {ECONNRESET, 31},
      {ENOBUFS, 31},
      {EAGAIN, 31},
      {ELOOP, 31},
      {EOVERFLOW, 31},
      {-1, 31},
  };
  // The errno is printed on failure because the loop gives every row the same source line.
  for (const Case& c : cases) EXPECT_EQ(dos_error(c.errno_value), c.expected) << c.errno_value;
}

TEST(ErrnoMap, MissingFileIsTwoAndMissingDirectoryThree) {
  EXPECT_EQ(dos_open_error(ENOENT, false, true), 2);
  EXPECT_EQ(dos_open_error(ENOENT, false, false), 3);
  // Creating fails with ENOENT only when a directory on the path is missing.
  EXPECT_EQ(dos_open_error(ENOENT, true, true), 3);
  // Only ENOENT depends on the two flags; EACCES falls through to dos_error and stays 5.
  EXPECT_EQ(dos_open_error(EACCES, true, true), 5);
}

TEST(ErrnoMap, KeepsTheContractOfEveryErrorMap) {
  const SystemCode codes[] = {
      {Failure::kFileNotFound, ENOENT},     {Failure::kPathNotFound, ENOTDIR},
      {Failure::kTooManyOpenFiles, EMFILE}, {Failure::kAccessDenied, EACCES},
      {Failure::kInvalidHandle, EBADF},     {Failure::kWriteProtected, EROFS},
      {Failure::kDriveNotReady, ENXIO},     {Failure::kGeneralFailure, EIO},
      {Failure::kDiskFull, ENOSPC},         {Failure::kClosedPipe, EPIPE},
  };
  // The contract passes codes as unsigned long, so each is cast back to the int that dos_error
  // takes.
  check_error_map(codes, [](unsigned long code) { return dos_error(static_cast<int>(code)); });
}

}  // namespace
}  // namespace txt2
