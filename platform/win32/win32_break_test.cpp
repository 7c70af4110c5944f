#include "platform/win32/win32_break.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace txt2 {
namespace {

// The handler as the console calls it, on a thread of its own. Ctrl-Break
// cannot be sent through a pseudo-terminal, so it is called here directly.
DWORD WINAPI send_event(void* type) {
  return on_console_control(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(type)));
}

DWORD from_console_thread(DWORD type) {
  HANDLE thread = CreateThread(nullptr, 0, send_event,
                               reinterpret_cast<void*>(std::uintptr_t{type}), 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD handled = 0;
  GetExitCodeThread(thread, &handled);
  CloseHandle(thread);
  return handled;
}

bool g_ended = false;
void note_end() {
  g_ended = true;
}

// Exit code 0 when every step went as it should: in a process of its own,
// since a break stays for the rest of the run.
void break_in_order() {
  install_break_handler(nullptr);
  // Another event is the system's to handle, and no break.
  bool ok = from_console_thread(0x7F) == FALSE && !break_requested() &&
            WaitForSingleObject(break_event(), 0) == WAIT_TIMEOUT &&
            from_console_thread(CTRL_BREAK_EVENT) == TRUE && break_requested() &&
            WaitForSingleObject(break_event(), 0) == WAIT_OBJECT_0;
  std::exit(ok ? 0 : 1);
}

TEST(Win32Break, CtrlBreakMarksTheBreakAndWakesTheWaits) {
  EXPECT_EXIT(break_in_order(), testing::ExitedWithCode(0), "");
}

// Closing the console ends the run as a break does, where the program's
// thread does not end it first: the run's own end removes its new file.
void close_in_order(DWORD type) {
  install_break_handler(note_end);
  bool ok = from_console_thread(type) == TRUE && break_requested() && g_ended &&
            WaitForSingleObject(break_event(), 0) == WAIT_OBJECT_0;
  std::exit(ok ? 0 : 1);
}

TEST(Win32Break, ClosingTheConsoleEndsTheRunAsABreakDoes) {
  for (DWORD type : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    EXPECT_EXIT(close_in_order(type), testing::ExitedWithCode(0), "") << type;
  }
}

}  // namespace
}  // namespace txt2
