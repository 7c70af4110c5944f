/*
 * Writes to the standard handles, ends the process, and builds the platform from its console,
 * speaker, files and process parts.
 */
#include "platform/win32_platform.h"

#include <windows.h>

#include "platform/win32_break.h"

namespace txt2 {
namespace {

bool write_all(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    DWORD n = 0;
    // WriteFile may take only part of the text, hence the loop; a success with zero bytes counts
    // as failure, or the loop would not end.
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) {
      return false;
    }
    text.remove_prefix(n);
  }
  return true;
}

bool prepare_process() {
  install_break_handler();
  return true;
}

}  // namespace

void Win32Process::write_standard_output(std::string_view text) {
  // Where the standard output takes nothing, the standard error shows it.
  if (!write_all(GetStdHandle(STD_OUTPUT_HANDLE), text)) {
    write_all(GetStdHandle(STD_ERROR_HANDLE), text);
  }
}

void Win32Process::exit(int code) {
  // ExitProcess does not return, so the console must be restored first.
  console_.restore();
  ExitProcess(static_cast<UINT>(code));
}

Win32Platform::Win32Platform()
    : prepared_(prepare_process()),
      speaker_(console_.present()),
      process_(console_),
      platform_{console_, speaker_, files_, process_} {}

}  // namespace txt2
