/*
 * Reads and sets a terminal's settings, repeating a call while it fails with EINTR.
 */
#include "platform/posix/posix_terminal_settings.h"

#include <cerrno>

namespace txt2 {

bool get_terminal_settings(int fd, struct termios& settings) {
  int result;
  do result = tcgetattr(fd, &settings);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool set_terminal_settings(int fd, const struct termios& settings) {
  // A handler may interrupt code that has yet to check its own errno.
  int saved_errno = errno;
  int result;
  do result = tcsetattr(fd, TCSANOW, &settings);
  while (result != 0 && errno == EINTR);
  errno = saved_errno;
  return result == 0;
}

}  // namespace txt2
