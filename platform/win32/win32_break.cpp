#include "platform/win32/win32_break.h"

#include <atomic>

namespace txt2 {
namespace {

std::atomic<bool> broken{false};
HANDLE event = nullptr;
HANDLE main_thread = nullptr;
void (*ending)() = nullptr;

// How long the program's thread has to notice a break before the handler
// ends the run itself.
constexpr DWORD kNoticeMs = 1000;

}  // namespace

BOOL WINAPI on_console_control(DWORD type) {
  // The console closed (or the session ending) ends the run as Ctrl-C
  // does, so that the file it made is not left behind.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT &&
      type != CTRL_LOGOFF_EVENT && type != CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  request_break();
  // A read of a pipe or the console that could block for good returns.
  if (main_thread != nullptr) CancelSynchronousIo(main_thread);
  // The run ends on the program's thread, which then takes this one along;
  // if it is still there after a while, it is stuck.
  Sleep(kNoticeMs);
  if (ending != nullptr) ending();
  return TRUE;
}

void install_break_handler(void (*end_run)()) {
  ending = end_run;
  event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(on_console_control, TRUE);
}

bool break_requested() {
  return broken.load();
}

void request_break() {
  broken.store(true);
  if (event != nullptr) SetEvent(event);
}

HANDLE break_event() {
  return event;
}

}  // namespace txt2
