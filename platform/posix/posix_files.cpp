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
#include "platform/posix/unwritten_output.h"

namespace txt2 {
namespace {

// A call interrupted by a signal is made again, unless the signal was
// Ctrl-C: a blocking open or read (a FIFO, a pipe, the terminal) must not
// keep the run from noticing it.
bool retry_after_signal(long result) {
  return result < 0 && errno == EINTR && !break_requested();
}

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

int open_retrying(const char* name, int flags) {
  int fd;
  do fd = ::open(name, flags, 0666);
  while (retry_after_signal(fd));
  return fd;
}

// Opens `name` as open(2) does, with a name too long for the system
// failing as the system fails it. `path` is the part of the name used.
int open_name(const SystemName& system_name, std::string_view name, int flags,
              std::string_view& path) {
  if (int error = system_name.error(); error != 0) {
    path = name;
    errno = error;
    return -1;
  }
  path = std::string_view(name.data(), system_name.size());
  return open_retrying(system_name.c_str(), flags);
}

// Opens `name` for writing without cutting it. An existing file is opened
// as it is; a missing one is made with O_EXCL, so that `made` is true only
// when this very call made it. A name that exists and yet cannot be opened
// without making it (a link to a missing file) is opened with O_CREAT, and
// counts as not made: the run never removes what it did not make.
int open_for_writing(const SystemName& system_name, std::string_view name,
                     std::string_view& path, bool& made) {
  made = false;
  int fd = open_name(system_name, name, O_WRONLY | O_CLOEXEC, path);
  if (fd >= 0 || errno != ENOENT || system_name.error() != 0) return fd;
  fd = open_retrying(system_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  made = fd >= 0;
  if (fd < 0 && errno == EEXIST) {
    fd = open_retrying(system_name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC);
  }
  return fd;
}

// A name that leads to the placeholder of a missing standard handle is
// refused as that handle is (6).
ErrorNumber give_unless_placeholder(int fd, Handle& handle) {
  if (is_standard_placeholder(fd)) {
    ::close(fd);
    return kInvalidHandle;
  }
  handle = fd;
  return kOk;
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
  return ::fstat(fd, &unkept_info_) == 0 ? &unkept_info_ : nullptr;
}

ErrorNumber PosixFileSystem::open_read(std::string_view name, Handle& handle) {
  std::string_view path;
  int fd = open_name(SystemName(name), name, O_RDONLY | O_CLOEXEC, path);
  if (fd < 0) return open_failure(path, false);
  struct stat info;
  bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  if (ErrorNumber e = give_unless_placeholder(fd, handle); e != kOk) return e;
  remember(fd, known ? &info : nullptr);
  return kOk;
}

ErrorNumber PosixFileSystem::create(std::string_view name, Handle& handle, bool& created) {
  created = false;
  SystemName system_name(name);
  std::string_view path;
  bool made = false;
  int fd = open_for_writing(system_name, name, path, made);
  if (fd < 0) return open_failure(path, true);
  // What the descriptor is decides everything after: whether it is the
  // text, a file to cut, one to remove. Without an answer it is not used.
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    ErrorNumber e = dos_error(errno);
    ::close(fd);
    return e;
  }
  if (ErrorNumber e = give_unless_placeholder(fd, handle); e != kOk) return e;
  remember(fd, &info);
  if (made) {
    remember_unwritten(system_name.c_str(), system_name.size(), info);
    handle_ending_signals();
  }
  // The file an earlier open of the run made, opened again.
  if (made || is_unwritten(info)) {
    unwritten_fd_ = fd;
    created = true;
  }
  return kOk;
}

ErrorNumber PosixFileSystem::truncate(Handle handle) {
  int result;
  do result = ::ftruncate(handle, 0);
  while (result != 0 && errno == EINTR);
  return result == 0 ? kOk : dos_error(errno);
}

void PosixFileSystem::remove_unwritten() {
  unwritten_fd_ = -1;
  remove_unwritten_output();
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
    if (retry_after_signal(n)) continue;
    if (n < 0 && would_block(errno) && !break_requested()) {
      wait_ready(handle, POLLOUT);
      continue;
    }
    if (n < 0) return dos_error(errno);
    if (n > 0 && handle == unwritten_fd_) {
      // The output has begun: it stays, however the run ends.
      forget_unwritten();
      unwritten_fd_ = -1;
    }
    written += static_cast<std::size_t>(n);
    // A disk file that takes part of a block is full, for the caller to
    // judge; a pipe, a socket or a device takes the rest in further calls.
    if (n == 0 || (written < size && is_disk(handle))) break;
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

bool PosixFileSystem::is_disk(Handle handle) {
  const struct stat* info = info_of(handle);
  return info != nullptr && (S_ISREG(info->st_mode) || S_ISBLK(info->st_mode));
}

ErrorNumber PosixFileSystem::close(Handle handle) {
  // A file made and closed unwritten is still removed by remove_unwritten.
  if (handle == unwritten_fd_) unwritten_fd_ = -1;
  for (Opened& entry : opened_) {
    if (entry.fd == handle) entry = Opened{};
  }
  // A close interrupted by a signal has released the descriptor all the same.
  if (::close(handle) != 0 && errno != EINTR) return dos_error(errno);
  return kOk;
}

ErrorNumber PosixFileSystem::same_regular_file(Handle a, Handle b, bool& same) {
  same = false;
  const struct stat* first = info_of(a);
  if (first == nullptr) return dos_error(errno);
  struct stat first_info = *first;  // info_of(b) may reuse the place
  const struct stat* second = info_of(b);
  if (second == nullptr) return dos_error(errno);
  same = S_ISREG(first_info.st_mode) && S_ISREG(second->st_mode) &&
         first_info.st_dev == second->st_dev && first_info.st_ino == second->st_ino;
  return kOk;
}

}  // namespace txt2
