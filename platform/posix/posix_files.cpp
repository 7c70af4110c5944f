#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/errno_map.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_standard_handles.h"

namespace txt2 {
namespace {

// A call interrupted by a signal is made again, unless the signal was
// Ctrl-C: a blocking open or read (a FIFO, a pipe, the terminal) must not
// keep the run from noticing it.
bool again(long result) { return result < 0 && errno == EINTR && !break_requested(); }

// A name as the system takes it: up to its first NUL byte, and ended by
// one. A name of PATH_MAX bytes or more is one that no call takes. The
// names people give are held in place; a longer one on the heap.
class SystemName {
 public:
  explicit SystemName(std::string_view name) {
    const void* nul = std::memchr(name.data(), '\0', name.size());
    std::size_t size = nul ? static_cast<const char*>(nul) - name.data() : name.size();
    if (size >= PATH_MAX) {
      error_ = ENAMETOOLONG;
      return;
    }
    if (size >= sizeof small_) text_ = static_cast<char*>(std::malloc(size + 1));
    if (text_ == nullptr) {
      text_ = small_;
      error_ = ENOMEM;
      return;
    }
    std::memcpy(text_, name.data(), size);
    text_[size] = '\0';
    size_ = size;
  }
  SystemName(const SystemName&) = delete;
  SystemName& operator=(const SystemName&) = delete;
  ~SystemName() {
    if (text_ != small_) std::free(text_);
  }

  // 0, or the errno of a name that no call can be given.
  int error() const { return error_; }
  const char* c_str() const { return text_; }
  std::size_t size() const { return size_; }

 private:
  char small_[256];
  char* text_ = small_;
  std::size_t size_ = 0;
  int error_ = 0;
};

// Whether the directory that would hold `path` exists.
bool parent_exists(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return true;
  SystemName parent(slash == 0 ? std::string_view("/") : std::string_view(path.data(), slash));
  struct stat info;
  return parent.error() == 0 && ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ErrorNumber open_failure(std::string_view path, bool creating) {
  int saved = errno;
  return dos_open_error(saved, creating, parent_exists(path));
}

// Opens `name` as open(2) does, with a name too long for the system
// failing as the system fails it.
int open_name(std::string_view name, int flags, std::string_view& path) {
  SystemName system_name(name);
  if (int error = system_name.error(); error != 0) {
    path = name;
    errno = error;
    return -1;
  }
  path = std::string_view(name.data(), system_name.size());
  int fd;
  do fd = ::open(system_name.c_str(), flags, 0666);
  while (again(fd));
  return fd;
}

// A name that leads to the placeholder of a missing standard handle is
// refused as that handle is (6).
ErrorNumber opened(int fd, Handle& handle) {
  if (is_standard_placeholder(fd)) {
    ::close(fd);
    return kInvalidHandle;
  }
  handle = fd;
  return kOk;
}

bool non_blocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_NONBLOCK) != 0;
}

}  // namespace

void PosixFileSystem::remember(int fd, const struct stat* info) {
  for (Opened& entry : opened_) {
    if (entry.fd >= 0) continue;
    entry.fd = fd;
    entry.known = info != nullptr;
    if (info != nullptr) entry.info = *info;
    return;
  }
}

const struct stat* PosixFileSystem::info_of(int fd) {
  for (Opened& entry : opened_) {
    if (entry.fd != fd) continue;
    if (!entry.known) entry.known = ::fstat(fd, &entry.info) == 0;
    return entry.known ? &entry.info : nullptr;
  }
  return ::fstat(fd, &asked_) == 0 ? &asked_ : nullptr;
}

ErrorNumber PosixFileSystem::open_read(std::string_view name, Handle& handle) {
  std::string_view path;
  int fd = open_name(name, O_RDONLY | O_CLOEXEC, path);
  if (fd < 0) return open_failure(path, false);
  struct stat info;
  bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  if (ErrorNumber e = opened(fd, handle); e != kOk) return e;
  remember(fd, known ? &info : nullptr);
  return kOk;
}

ErrorNumber PosixFileSystem::create(std::string_view name, Handle& handle) {
  std::string_view path;
  int fd = open_name(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, path);
  if (fd < 0) return open_failure(path, true);
  if (ErrorNumber e = opened(fd, handle); e != kOk) return e;
  remember(fd, nullptr);
  return kOk;
}

ErrorNumber PosixFileSystem::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                  std::size_t& got) {
  got = 0;
  // Ctrl-C cuts the text short: no read after it, which could block for
  // good, and no conversion goes on as if the text had ended.
  if (break_requested()) return kBreakInterrupted;
  // A descriptor left non-blocking is waited for, as a blocking one would be.
  ssize_t n;
  for (;;) {
    n = ::read(handle, buffer, size);
    if (n >= 0 || (errno != EINTR && !would_block(errno))) break;
    if (break_requested()) return kBreakInterrupted;
    if (errno != EINTR) wait_ready(handle, POLLIN);
  }
  if (n < 0) return dos_error(errno);
  got = static_cast<std::size_t>(n);
  return kOk;
}

ErrorNumber PosixFileSystem::write(Handle handle, const std::uint8_t* buffer,
                                   std::size_t size, std::size_t& written) {
  written = 0;
  while (written < size) {
    ssize_t n = ::write(handle, buffer + written, size - written);
    if (again(n)) continue;
    if (n < 0 && would_block(errno) && !break_requested()) {
      wait_ready(handle, POLLOUT);
      continue;
    }
    if (n < 0) return dos_error(errno);
    written += static_cast<std::size_t>(n);
    // A short write is a full disk or a device's own choice, for the caller
    // to judge; a descriptor left non-blocking takes the rest in further
    // calls, as a blocking one would.
    if (n == 0 || (written < size && !non_blocking(handle))) break;
  }
  return kOk;
}

bool PosixFileSystem::is_device(Handle handle) {
  // A terminal is a character device too.
  const struct stat* info = info_of(handle);
  return info != nullptr && S_ISCHR(info->st_mode);
}

bool PosixFileSystem::is_regular_file(Handle handle) {
  const struct stat* info = info_of(handle);
  return info != nullptr && S_ISREG(info->st_mode);
}

ErrorNumber PosixFileSystem::close(Handle handle) {
  for (Opened& entry : opened_) {
    if (entry.fd == handle) entry = Opened{};
  }
  // A close interrupted by a signal has released the descriptor all the same.
  if (::close(handle) != 0 && errno != EINTR) return dos_error(errno);
  return kOk;
}

bool PosixFileSystem::same_regular_file(Handle handle, std::string_view name) {
  const struct stat* open_file = info_of(handle);
  if (open_file == nullptr || !S_ISREG(open_file->st_mode)) return false;
  struct stat named;
  SystemName path(name);
  if (path.error() != 0 || ::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
    return false;
  }
  return open_file->st_dev == named.st_dev && open_file->st_ino == named.st_ino;
}

}  // namespace txt2
