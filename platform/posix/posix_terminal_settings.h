// Setting a terminal's settings so that they hold, whatever signals come.
#pragma once

#include <termios.h>

namespace txt2 {

// Takes the terminal's settings, asking again when a signal interrupts
// the call; false when it cannot be done.
bool get_terminal_settings(int fd, struct termios& settings);

// Sets them at once (TCSANOW, so that no key typed ahead is lost), asking
// again when a signal interrupts the call; false when it cannot be done.
// Safe in a signal handler.
bool set_terminal_settings(int fd, const struct termios& settings);

}  // namespace txt2
