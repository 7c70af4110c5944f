/*
 * Advances through the buffer by the count each write accepts, retries on EINTR, and returns at
 * any other failure.
 */
#include "platform/posix_io.h"

#include <unistd.h>

#include <cerrno>

namespace txt2 {

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace txt2
