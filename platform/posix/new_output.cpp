#include "platform/posix/new_output.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "platform/posix/posix_io.h"

namespace txt2 {
namespace {

// Read by signal handlers: the folder and both names are complete before
// g_pending is set; they are set only while signals are held off.
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_replacing = 0;  // an existing file is to be replaced
volatile sig_atomic_t g_written = 0;    // a byte has been written
int g_folder = AT_FDCWD;                // the output's folder, when its name has one
char g_temp[NAME_MAX + 1];
// The bytes the output has not written yet, and where they go.
volatile sig_atomic_t g_waiting_fd = -1;
const std::uint8_t* volatile g_waiting = nullptr;
const std::size_t* volatile g_waiting_count = nullptr;
char g_name[NAME_MAX + 1];

// The hidden name: a dot, the output's name (cut to leave room), a dot and
// six letters or digits.
constexpr std::size_t kTail = 7;

void pick_name(char* temp, const char* base, std::size_t size, std::uint64_t& state) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  if (size > NAME_MAX - 1 - kTail) size = NAME_MAX - 1 - kTail;
  temp[0] = '.';
  std::memcpy(temp + 1, base, size);
  temp[1 + size] = '.';
  // splitmix64: the clock and the stack's place (random for each process)
  // tell runs apart, the state one attempt from the next.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  for (std::size_t i = 0; i < kTail - 1; ++i, z /= 62) temp[2 + size + i] = kLetters[z % 62];
  temp[1 + size + kTail] = '\0';
}

// The folder that holds `target`, opened to make files in; AT_FDCWD for a
// name without one.
int open_folder(const char* target, const char* slash) {
  if (slash == nullptr) return AT_FDCWD;
  char path[PATH_MAX];
  std::size_t size = slash == target ? 1 : static_cast<std::size_t>(slash - target);
  std::memcpy(path, target, size);
  path[size] = '\0';
#ifdef O_PATH
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  int fd;
  do fd = ::open(path, kFlags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int make_new_output(const char* target, const struct stat* replaced) {
  remove_new_output();
  if (g_folder != AT_FDCWD) ::close(g_folder);
  g_folder = AT_FDCWD;
  const char* slash = std::strrchr(target, '/');
  const char* base = slash == nullptr ? target : slash + 1;
  std::size_t size = std::strlen(base);
  if (size == 0) {
    errno = EISDIR;
    return -1;
  }
  if (size > NAME_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int folder = open_folder(target, slash);
  if (folder == -1) return -1;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t state = static_cast<std::uint64_t>(now.tv_nsec) ^
                        (static_cast<std::uint64_t>(now.tv_sec) << 32) ^
                        reinterpret_cast<std::uintptr_t>(&now);
  // A new output gets the normal attributes; a replacing file the replaced
  // file's permissions, as far as the umask lets it (put right below).
  const mode_t mode = replaced == nullptr ? 0666 : replaced->st_mode & 0777;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char temp[NAME_MAX + 1];
    pick_name(temp, base, size, state);
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    fd = ::openat(folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      std::memcpy(g_temp, temp, sizeof temp);
      std::memcpy(g_name, base, size + 1);
      g_folder = folder;
      g_replacing = replaced != nullptr;
      g_written = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      g_pending = 1;
    }
    int saved = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    int saved = errno;
    if (folder != AT_FDCWD) ::close(folder);
    errno = saved;
    return -1;
  }
  if (replaced != nullptr) {
    // Owner and group where the system allows; without them the set-user
    // and set-group bits would give the file to another. Each is changed
    // only where the new file differs, which it seldom does.
    struct stat made {};
    int result;
    do result = ::fstat(fd, &made);
    while (result != 0 && errno == EINTR);
    mode_t kept = replaced->st_mode & 07777;
    if (result != 0 || made.st_uid != replaced->st_uid || made.st_gid != replaced->st_gid) {
      if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) kept &= ~(S_ISUID | S_ISGID);
      result = -1;  // the mode as well: a change of owner clears bits of it
    }
    if (result != 0 || (made.st_mode & 07777) != kept) {
      do result = ::fchmod(fd, kept);
      while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
      int saved = errno;
      ::close(fd);
      remove_new_output();
      errno = saved;
      return -1;
    }
  }
  return fd;
}

bool new_output_pending() {
  return g_pending != 0;
}

void remove_new_output() {
  if (g_pending == 0) return;
  // Removed first and forgotten after: a signal in between removes it once
  // more, which finds nothing.
  ::unlinkat(g_folder, g_temp, 0);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_pending = 0;
}

int stat_output_name(struct stat& info) {
  int result;
  do result = ::fstatat(g_folder, g_name, &info, 0);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int rename_new_output() {
  if (g_pending == 0) return 0;
  int result;
  do result = ::renameat(g_folder, g_temp, g_folder, g_name);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    int saved = errno;
    remove_new_output();
    return saved;
  }
  g_pending = 0;
  return 0;
}

void note_new_output_written() {
  g_written = 1;
}

void note_new_output_waiting(int fd, const std::uint8_t* bytes, const std::size_t* count) {
  g_waiting_fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_waiting = bytes;
  g_waiting_count = count;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (bytes != nullptr) g_waiting_fd = fd;
}

void end_new_output() {
  if (g_pending == 0) return;
  // The whole blocks still waiting go first, as if each had gone when full.
  if (g_replacing == 0 && g_waiting_fd >= 0) {
    const std::size_t whole = *g_waiting_count / 128 * 128;
    const int fd = g_waiting_fd;
    g_waiting_fd = -1;  // once
    if (whole > 0 && write_all(fd, reinterpret_cast<const char*>(g_waiting), whole) == 0) {
      g_written = 1;
    }
  }
  if (g_replacing != 0 || g_written == 0) {
    remove_new_output();
    return;
  }
  if (::linkat(g_folder, g_temp, g_folder, g_name, 0) != 0 && errno != EEXIST) {
    // A file system without hard links: renamed, while nothing has the name.
    struct stat named;
    if (::fstatat(g_folder, g_name, &named, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        ::renameat(g_folder, g_temp, g_folder, g_name) == 0) {
      g_pending = 0;
      return;
    }
  }
  remove_new_output();
}

}  // namespace txt2
