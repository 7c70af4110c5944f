#include "platform/win32/win32_platform.h"

#include <windows.h>

#include "platform/win32/win32_break.h"
#include "platform/win32/win32_io.h"

namespace txt2 {
namespace {

Console* running_console = nullptr;

// The break's end of a run, from the break handler's thread: as the front
// end ends it, typeahead gone, "^C" shown, the console put back.
void end_run_by_break() {
  if (running_console != nullptr) {
    running_console->discard_typeahead();
    running_console->write("^C\r\n");
    running_console->restore();
  }
  ExitProcess(kBreakExitCode);
}

bool prepare_process() {
  install_break_handler(end_run_by_break);
  return true;
}

}  // namespace

ErrorNumber Win32Process::write_standard_output(std::string_view text) {
  return write_all(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

void Win32Process::write_standard_error(std::string_view text) {
  write_all(GetStdHandle(STD_ERROR_HANDLE), text);
}

void Win32Process::exit(int code) {
  console_.restore();
  ExitProcess(static_cast<UINT>(code));
}

Win32Platform::Win32Platform()
    : break_handler_set_(prepare_process()),
      speaker_(console_.present()),
      process_(console_),
      platform_{console_, speaker_, files_, process_, code_pages_} {
  running_console = &console_;
}

}  // namespace txt2
