// Writing a whole buffer to a Windows handle, through short writes.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

// Writes every byte; gives kOk, the error number of the write that failed,
// or kDiskWriteError when the handle takes nothing more.
ErrorNumber write_all(HANDLE file, std::string_view text);

}  // namespace txt2
