/*
 * Writes by repeated WriteFile calls, each starting where the last one stopped.
 */
#include "platform/win32/win32_io.h"

#include "platform/win32/win32_error_map.h"

namespace txt2 {

ErrorNumber write_all(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &n, nullptr)) {
      return dos_error_from_win32(GetLastError());
    }
    // Without this, a write that takes nothing would loop forever.
    if (n == 0) return kDiskWriteError;
    text.remove_prefix(n);
  }
  return kOk;
}

}  // namespace txt2
