// The programs' signal handling: SIGINT only marks a break, SIGPIPE is
// ignored, and a terminating signal puts the terminal back before it ends
// the program. A signal that the program was started with ignored stays
// ignored.
#pragma once

#include <termios.h>

namespace txt2 {

void install_signal_handlers();

// Whether Ctrl-C (SIGINT) came since program start.
bool break_requested();

// The terminal settings a terminating signal restores, while they differ
// from the terminal's current ones; fd -1 forgets them.
void settings_to_restore(int fd, const struct termios* settings);

}  // namespace txt2
