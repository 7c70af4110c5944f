// Ctrl-C and Ctrl-Break on Windows: the console's control handler only
// marks a break, wakes the waits that watch for it and cuts short a
// blocking read of the program's thread.
#pragma once

#include <windows.h>

namespace txt2 {

// `end_run` ends the run the break way where the program's thread cannot
// notice the break itself: a read that the system does not cut short
// (Wine's FIFOs) would otherwise keep it waiting.
void install_break_handler(void (*end_run)());

// Whether Ctrl-C or Ctrl-Break came since program start.
bool break_requested();

// Marks a break, as the handler does (a Ctrl-C read as a key).
void request_break();

// The console's control handler: Ctrl-C and Ctrl-Break are a break, and
// so are closing the console, logging off and shutting down, whose end
// the system would otherwise make without removing the file the run made.
BOOL WINAPI on_console_control(DWORD type);

// Signalled once a break came: waits on the console add it to their handles.
HANDLE break_event();

}  // namespace txt2
