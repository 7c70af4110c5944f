// How POSIX errno values become the DOS error numbers the programs report.
#pragma once

#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

// The DOS number of a failed read, write or close.
ErrorNumber dos_error(int errno_value);

// The DOS number of a failed open or create of `name`: a missing file is 2,
// a missing directory on its path 3. `parent_exists` says whether the
// directory that would hold the file is there.
ErrorNumber dos_open_error(int errno_value, bool creating, bool parent_exists);

}  // namespace txt2
