#include "platform/win32/win32_platform.h"

#include <windows.h>

#include "platform/break_ending.h"
#include "platform/win32/win32_break.h"
#include "platform/win32/win32_io.h"

namespace txt2 {
namespace {

Win32Platform* running = nullptr;

// The break's end of a run, from the break handler's thread, the same as
// on the program's thread once it notices the break.
void end_stuck_run() {
  if (running != nullptr) {
    Platform& platform = running->platform();
    platform.files.keep_written_output();
    end_run_by_break(platform.console, platform.process);
  }
  ExitProcess(kBreakExitCode);  // a break before the platform is complete
}

bool prepare_process() {
  install_break_handler(end_stuck_run);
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

// Windows has no signal that a console program ends by: a break ends the
// run with its exit code.
void Win32Process::exit_by_break() {
  console_.restore();
  ExitProcess(kBreakExitCode);
}

Win32Platform::Win32Platform()
    : break_handler_set_(prepare_process()),
      speaker_(console_.present()),
      process_(console_),
      platform_{console_, speaker_, files_, process_, code_pages_} {
  running = this;
}

}  // namespace txt2
