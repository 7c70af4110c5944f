/*
 * Checks the error map in two ways: a table pins exact numbers for chosen codes, and the shared
 * contract check is handed the map itself with a Windows code for each kind of failure listed.
 */
#include "platform/win32/win32_error_map.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/testing/error_contract.h"

namespace txt2 {
namespace {

// Codes such as 2, 5 and 87 pass through unchanged, while others are folded: ERROR_DISK_FULL (112)
// and ERROR_HANDLE_DISK_FULL (39) both give 101. The last row, an HRESULT-style value rather than
// a plain system code, falls to the general failure 162 although its low word is 5.
TEST(Win32ErrorMap, SystemErrorsKeepTheDosNumbering) {
  struct Case {
    unsigned long code;
    ErrorNumber expected;
  } cases[] = {
      {ERROR_SUCCESS, 0},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_SHARING_VIOLATION, 32},
      {ERROR_LOCK_VIOLATION, 33},
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_READY, 152},
      {ERROR_GEN_FAILURE, 162},
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_NO_DATA, 32},
      {ERROR_BROKEN_PIPE, 32},
      {ERROR_PIPE_NOT_CONNECTED, 32},
      {ERROR_INVALID_NAME, 3},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_INVALID_PARAMETER, 87},
      {0x80070005ul, 162},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_error_from_win32(c.code), c.expected) << c.code;
}

TEST(Win32ErrorMap, KeepsTheContractOfEveryErrorMap) {
  const SystemCode codes[] = {
      {Failure::kFileNotFound, ERROR_FILE_NOT_FOUND},
      {Failure::kPathNotFound, ERROR_PATH_NOT_FOUND},
      {Failure::kTooManyOpenFiles, ERROR_TOO_MANY_OPEN_FILES},
      {Failure::kAccessDenied, ERROR_ACCESS_DENIED},
      {Failure::kInvalidHandle, ERROR_INVALID_HANDLE},
      {Failure::kWriteProtected, ERROR_WRITE_PROTECT},
      {Failure::kDriveNotReady, ERROR_NOT_READY},
      {Failure::kGeneralFailure, ERROR_GEN_FAILURE},
      {Failure::kDiskFull, ERROR_DISK_FULL},
      {Failure::kClosedPipe, ERROR_NO_DATA},
  };
  check_error_map(codes, dos_error_from_win32);
}

}  // namespace
}  // namespace txt2
