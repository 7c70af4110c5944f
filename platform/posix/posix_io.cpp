/*
 * A write that would block waits in poll until the descriptor can take more and then tries again,
 * so callers see only completion or a real error.
 */
#include "platform/posix/posix_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace txt2 {

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && would_block(errno)) {
      wait_ready(fd, POLLOUT);
      continue;
    }
    if (n < 0) return errno;
    // Taking nothing leaves size unchanged, so going round again could loop forever.
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

bool would_block(int errno_value) {
  return errno_value == EAGAIN || errno_value == EWOULDBLOCK;
}

void wait_ready(int fd, short events) {
  struct pollfd p {
    fd, events, 0
  };
  ::poll(&p, 1, -1);
}

}  // namespace txt2
