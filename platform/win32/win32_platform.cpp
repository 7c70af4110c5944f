#include "platform/win32/win32_platform.h"

#include <windows.h>

#include "platform/break_ending.h"
#include "platform/win32/win32_break.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_text.h"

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

// The help, the version and the usage are written with Windows' line ends.
ErrorNumber Win32Process::write_standard_output(std::string_view text) {
  return write_all(GetStdHandle(STD_OUTPUT_HANDLE), with_crlf(text));
}

void Win32Process::write_standard_error(std::string_view text) {
  write_all(GetStdHandle(STD_ERROR_HANDLE), with_crlf(text));
}

namespace {

// Whether the program runs under Wine, whose console at a Unix terminal
// stays with the terminal when the program ends.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// A console that no other process shares (one that Windows made for the
// program when it was started from Explorer, or a file dropped on it) closes
// with the program: what the run showed stays until a key is pressed.
void Win32Process::wait_if_console_closes() {
  DWORD processes[2];
  if (!console_present_ || GetConsoleProcessList(processes, 2) != 1 || under_wine()) return;
  console_.write(kCloseAfterKey);
  console_.wait_for_key();
  console_.discard_typeahead();
}

void Win32Process::exit(int code) {
  wait_if_console_closes();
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
      process_(console_, console_.present()),
      platform_{console_, speaker_, files_, process_} {
  running = this;
}

Win32Platform::~Win32Platform() {
  process_.wait_if_console_closes();
}

}  // namespace txt2
