// How Windows error codes (GetLastError) become the DOS error numbers the
// programs report. Most of them are the DOS numbers already.
#pragma once

#include "platform/error_number.h"

namespace txt2 {

ErrorNumber dos_error_from_win32(unsigned long code);

}  // namespace txt2
