#include "platform/posix/posix_standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdio>

namespace txt2 {
namespace {

// The file the placeholders refer to, when it has an identity of its own.
bool g_known = false;
dev_t g_device;
ino_t g_inode;

// Moves a descriptor above the standard ones, closed on exec.
int above_standard(int fd) {
  if (fd < 0) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// A descriptor of a pipe that can neither be read nor written (a path-only
// open): every read, write and ioctl of it fails with EBADF and a poll returns
// at once. The pipe's own inode tells a later open of it by name apart from
// any other file; both of its ends stay open for the whole run, so that such
// an open, for reading or for writing, never waits for a partner.
int pipe_placeholder() {
#ifdef O_PATH
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  int read_end = above_standard(ends[0]);
  int write_end = above_standard(ends[1]);
  int fd = -1;
  if (read_end >= 0 && write_end >= 0) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", read_end);
    fd = above_standard(::open(path, O_PATH | O_CLOEXEC));
  }
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    for (int end : {read_end, write_end, fd}) {
      if (end >= 0) ::close(end);
    }
    return -1;
  }
  g_device = info.st_dev;
  g_inode = info.st_ino;
  g_known = true;
  return fd;
#else
  return -1;
#endif
}

// Where no path-only open exists: the null device, opened the wrong way
// round (write-only for standard input, read-only for the others).
int null_placeholder(int fd) {
  return above_standard(::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY));
}

bool missing(int fd) {
  return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// Which standard descriptors are closed. One poll asks for all three in the
// usual case that all are open; a descriptor it finds invalid (closed, or a
// path-only one) is asked again on its own.
void find_missing(bool absent[3]) {
  struct pollfd ask[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  bool polled = ::poll(ask, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    absent[fd] = (!polled || (ask[fd].revents & POLLNVAL) != 0) && missing(fd);
  }
}

}  // namespace

void reserve_standard_handles() {
  bool absent[3];
  find_missing(absent);
  if (!absent[0] && !absent[1] && !absent[2]) return;
  int shared = pipe_placeholder();
  for (int fd = 0; fd <= 2; ++fd) {
    if (!absent[fd]) continue;
    if (shared >= 0) {
      dup2(shared, fd);
    } else if (int spare = null_placeholder(fd); spare >= 0) {
      dup2(spare, fd);
      ::close(spare);
    }
  }
  if (shared >= 0) ::close(shared);
}

bool is_standard_placeholder(int fd) {
  struct stat info;
  return g_known && ::fstat(fd, &info) == 0 && info.st_dev == g_device && info.st_ino == g_inode;
}

}  // namespace txt2
