#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_errno_map.h"
#include "platform/posix/posix_new_output.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_standard_handles.h"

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

int fstat_retrying(int fd, struct stat& info) {
  int result;
  do result = ::fstat(fd, &info);
  while (result != 0 && errno == EINTR);
  return result;
}

// Follows `name` through its symbolic links to the name of the file they
// lead to (which need not exist), as `target` of PATH_MAX bytes; `linked`
// tells whether there was a link. False with errno for a way too long, a
// loop, or a link that could not be read: the way it leads is not known.
bool follow_links(const char* name, char* target, bool& linked) {
  std::size_t size = std::strlen(name);
  std::memcpy(target, name, size + 1);
  linked = false;
  for (int hops = 0;; ++hops) {
    char link[PATH_MAX];
    ssize_t n;
    do n = ::readlink(target, link, sizeof link);
    while (n < 0 && errno == EINTR);
    // No link (EINVAL), or nothing there: the way ends here.
    if (n < 0) return errno == EINVAL || errno == ENOENT;
    linked = true;
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    // A relative link is taken from the folder that holds it.
    const char* slash = std::strrchr(target, '/');
    std::size_t folder = link[0] == '/' || slash == nullptr ? 0 : slash + 1 - target;
    if (static_cast<std::size_t>(n) >= sizeof link || folder + n >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(target + folder, link, static_cast<std::size_t>(n));
    target[folder + n] = '\0';
  }
}

// Whether `target` names the file `info` tells of: `same` is the answer
// (false where nothing is there); 0 or the errno of a question that failed.
int same_file_at(const char* target, const struct stat& info, bool& same) {
  same = false;
  struct stat named;
  int result;
  do result = ::stat(target, &named);
  while (result != 0 && errno == EINTR);
  if (result != 0) return errno == ENOENT ? 0 : errno;
  same = named.st_dev == info.st_dev && named.st_ino == info.st_ino;
  return 0;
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
    if (!entry.known) entry.known = fstat_retrying(fd, entry.info) == 0;
    return entry.known ? &entry.info : nullptr;
  }
  return fstat_retrying(fd, unkept_info_) == 0 ? &unkept_info_ : nullptr;
}

ErrorNumber PosixFileSystem::open_read(std::string_view name, Handle& handle) {
  std::string_view path;
  // Opened without waiting: a FIFO's open would wait for a writer, and
  // none comes when the output is that very FIFO. Its writer is waited for
  // at the first read instead.
  int fd = open_name(SystemName(name), name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, path);
  if (fd < 0) return open_failure(path, false);
  struct stat info;
  bool known = fstat_retrying(fd, info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  const bool fifo = known && S_ISFIFO(info.st_mode);
  if (!fifo && !(known && S_ISREG(info.st_mode))) {
    // A device is read as it was opened to be, waiting for its bytes.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
      ErrorNumber e = dos_error(errno);
      ::close(fd);
      return e;
    }
  }
  if (ErrorNumber e = give_unless_placeholder(fd, handle); e != kOk) return e;
  remember(fd, known ? &info : nullptr);
  if (fifo) {
    for (Opened& entry : opened_) {
      if (entry.fd == fd) entry.awaits_writer = true;
    }
  }
  return kOk;
}

ErrorNumber PosixFileSystem::create(std::string_view name, Handle& handle, bool& created) {
  created = false;
  discard_output();
  SystemName system_name(name);
  std::string_view path;
  int fd = open_name(system_name, name, O_WRONLY | O_CLOEXEC, path);
  if (fd < 0 && (errno != ENOENT || system_name.error() != 0)) return open_failure(path, true);
  // What the descriptor is decides everything after: whether it is the
  // text, a file to replace or to write in place. Without an answer it is
  // not used.
  struct stat info;
  if (fd >= 0 && fstat_retrying(fd, info) != 0) {
    ErrorNumber e = dos_error(errno);
    ::close(fd);
    return e;
  }
  // The new file is made beside the file the name leads to.
  char target[PATH_MAX];
  bool linked = false;
  if (fd < 0) {
    // Nothing there yet, or a link to nothing: a new output.
    if (!follow_links(system_name.c_str(), target, linked)) return open_failure(path, true);
    handle_ending_signals();
    bool in_place = false;
    fd = make_new_output(target, nullptr, -1, in_place);
    if (fd < 0 && in_place) {
      // A folder that keeps every entry: the output made under its name.
      do fd = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) return open_failure(target, true);
    // No file yet: nothing the text could be.
    info = {};
    info.st_mode = S_IFREG;
    created = true;
    replacing_ = false;
  } else {
    if (ErrorNumber e = give_unless_placeholder(fd, handle); e != kOk) return e;
    // A regular file of one name is replaced, where the new file can carry
    // all the old one has; otherwise it is written in place, as are a
    // device, a FIFO and a file of several names. So is a file that the
    // links of its name do not lead to by a name (a descriptor's link to a
    // file removed). Decided here, before the first byte: a failure to make
    // the new file ends the run, and never reaches the old one.
    if (S_ISREG(info.st_mode) && info.st_nlink == 1) {
      bool same = true;
      int error = follow_links(system_name.c_str(), target, linked) ? 0 : errno;
      if (error == 0 && linked) error = same_file_at(target, info, same);
      if (error == 0 && same) {
        handle_ending_signals();
        bool in_place = false;
        if (int made = make_new_output(target, &info, fd, in_place); made >= 0) {
          ::close(fd);
          fd = made;
          created = true;
          replacing_ = true;
        } else if (!in_place) {
          error = errno;
        }
      }
      if (error != 0) {
        ::close(fd);
        return dos_open_error(error, true, true);
      }
    }
  }
  handle = fd;
  remember(fd, &info);
  if (created) {
    new_fd_ = fd;
    text_known_ = false;
  }
  return kOk;
}

ErrorNumber PosixFileSystem::truncate(Handle handle) {
  // After Ctrl-C an output written in place is not touched any more.
  if (break_requested() && handle != new_fd_) return kBreakInterrupted;
  int result;
  do result = ::ftruncate(handle, 0);
  while (result != 0 && errno == EINTR);
  return result == 0 ? kOk : dos_error(errno);
}

ErrorNumber PosixFileSystem::put_output_in_place() {
  new_fd_ = -1;
  // A file made and left behind: the run cannot end as if all were well.
  if (int error = removal_failure(); error != 0) {
    remove_new_output();
    return dos_error(error);
  }
  if (!new_output_pending()) return kOk;
  // The run is complete from here on: a signal that came before is seen
  // now, one that comes after waits, unseen, for the end of the process,
  // so that the output is replaced only by a run that ends with 0.
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  if (break_requested()) return kBreakInterrupted;
  // The text is never the output: whatever the name leads to now.
  if (text_known_) {
    struct stat named;
    if (int error = stat_output_name(named); error != 0 && error != ENOENT) {
      remove_new_output();
      return dos_error(error);
    } else if (error == 0 && S_ISREG(named.st_mode) && named.st_dev == text_.st_dev &&
               named.st_ino == text_.st_ino) {
      remove_new_output();
      return kAccessDenied;
    }
  }
  return dos_error(rename_new_output());
}

void PosixFileSystem::discard_output() {
  new_fd_ = -1;
  remove_new_output();
}

void PosixFileSystem::note_waiting_bytes(Handle handle, const std::uint8_t* bytes,
                                         const std::size_t* count) {
  // Only a new output keeps what it holds at a signal.
  if (bytes != nullptr && handle != new_fd_) return;
  note_new_output_waiting(handle, bytes, count);
}

void PosixFileSystem::keep_written_output() {
  new_fd_ = -1;
  end_new_output();
}

ErrorNumber PosixFileSystem::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                  std::size_t& got) {
  got = 0;
  // Ctrl-C cuts the text short: no read after it, which could block for
  // good, and no conversion goes on as if the text had ended.
  if (break_requested()) return kBreakInterrupted;
  // A FIFO opened here waits for its first writer: until one has come, it
  // tells neither bytes nor an end.
  for (Opened& entry : opened_) {
    if (entry.fd != handle || !entry.awaits_writer) continue;
    struct pollfd ready {
      handle, POLLIN, 0
    };
    while (::poll(&ready, 1, -1) < 0) {
      if (errno != EINTR) return dos_error(errno);
      if (break_requested()) return kBreakInterrupted;
    }
    entry.awaits_writer = false;
  }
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

ErrorNumber PosixFileSystem::read_at(Handle handle, std::uint64_t offset, std::uint8_t* buffer,
                                     std::size_t size, std::size_t& got) {
  got = 0;
  ssize_t n;
  while ((n = ::pread(handle, buffer, size, static_cast<off_t>(offset))) < 0) {
    if (errno != EINTR) return dos_error(errno);
  }
  got = static_cast<std::size_t>(n);
  return kOk;
}

ErrorNumber PosixFileSystem::write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                                   std::size_t& written) {
  written = 0;
  // After Ctrl-C nothing more reaches an output written in place; only a
  // new output's own file may still take its whole blocks.
  if (break_requested() && handle != new_fd_) return kBreakInterrupted;
  while (written < size) {
    ssize_t n = ::write(handle, buffer + written, size - written);
    if (retry_after_signal(n)) continue;
    if (n < 0 && would_block(errno) && !break_requested()) {
      wait_ready(handle, POLLOUT);
      continue;
    }
    if (n < 0) return dos_error(errno);
    if (n > 0 && handle == new_fd_) note_new_output_written();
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
  // The new file waits for its name closed, its last bits given.
  int error = 0;
  const bool new_file = handle == new_fd_;
  if (new_file) {
    new_fd_ = -1;
    error = finish_new_output(handle);
  }
  for (Opened& entry : opened_) {
    if (entry.fd == handle) entry = Opened{};
  }
  // A close interrupted by a signal has released the descriptor all the same.
  if (::close(handle) != 0 && errno != EINTR && error == 0) error = errno;
  if (new_file && error == 0) note_new_output_closed();
  return dos_error(error);
}

ErrorNumber PosixFileSystem::same_regular_file(Handle a, Handle b, bool& same) {
  same = false;
  const struct stat* first = info_of(a);
  if (first == nullptr) return dos_error(errno);
  struct stat first_info = *first;  // info_of(b) may reuse the place
  const struct stat* second = info_of(b);
  if (second == nullptr) return dos_error(errno);
  // The new file stands for the one it replaces (its remembered status);
  // the other is the text, asked about again before the rename.
  if (a == new_fd_ || b == new_fd_) {
    text_ = a == new_fd_ ? *second : first_info;
    text_known_ = true;
    if (!replacing_) return kOk;
  }
  // One FIFO cannot be both either: the run would read what it writes, or
  // wait for itself for ever. A device (the terminal, the null device) may.
  const bool one = first_info.st_dev == second->st_dev && first_info.st_ino == second->st_ino &&
                   (first_info.st_mode & S_IFMT) == (second->st_mode & S_IFMT);
  same = one && (S_ISREG(first_info.st_mode) || S_ISFIFO(first_info.st_mode));
  return kOk;
}

}  // namespace txt2
