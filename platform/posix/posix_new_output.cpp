#include "platform/posix/posix_new_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_io.h"

// Extended attributes (and the access lists kept in them) where the system
// has Linux's calls for them; elsewhere a file has none to carry.
#if defined(__linux__) && __has_include(<sys/xattr.h>)
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#define TXT2_ATTRIBUTES 1
#else
#define TXT2_ATTRIBUTES 0
#endif

namespace txt2 {
namespace {

// Read by signal handlers: the folder and both names are complete before
// g_pending is set; they are set only while signals are held off.
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_replacing = 0;  // an existing file is to be replaced
volatile sig_atomic_t g_written = 0;    // a byte has been written
volatile sig_atomic_t g_closed = 0;     // closed whole, every byte written
int g_folder = AT_FDCWD;                // the output's folder, when its name has one
char g_temp[NAME_MAX + 1];
// The bytes the output has not written yet, and where they go.
volatile sig_atomic_t g_waiting_fd = -1;
const std::uint8_t* volatile g_waiting = nullptr;
const std::size_t* volatile g_waiting_count = nullptr;
char g_name[NAME_MAX + 1];
// The mode with set-id bits that the replacing file is given after its
// last write; 0 when it has none.
mode_t g_final_mode = 0;
// The errno of a removal of the new file that failed.
volatile sig_atomic_t g_removal_error = 0;

// What came of giving the new file all the replaced file has.
enum class Carried { kAll, kNotExactly, kFailed };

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

// Whether the system refuses the runner something that a file may carry:
// the replacement would not be exact, and the file is written in place.
bool refused(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP ||
         error == E2BIG || error == ERANGE || error == EINVAL;
}

// Whether a new file in `folder` may take the name of the file `replaced`
// describes (open as `old_fd`): the folder takes new entries and renames
// (its permissions for the runner, no append-only or immutable attribute,
// a file system that may be written), and the file is no mount point of
// its own (a file bound over another by mount --bind, on the same file
// system or not). `takes` is the answer; 0, or the errno of a question the
// system could not answer.
int folder_takes_replacement(int folder, int old_fd, const struct stat& replaced, bool& takes) {
  takes = false;
  int result;
  do result = ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS);
  while (result != 0 && errno == EINTR);
  if (result != 0) return errno == EACCES || errno == EPERM || errno == EROFS ? 0 : errno;
#if TXT2_ATTRIBUTES && defined(STATX_ATTR_APPEND)
  struct statx about {};
  do result = ::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &about);
  while (result != 0 && errno == EINTR);
  if (result == 0) {
    if ((about.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0) return 0;
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx file {};
    do result = ::statx(old_fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &file);
    while (result != 0 && errno == EINTR);
    if (result != 0) return errno;
    if ((file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) return 0;
#else
    static_cast<void>(old_fd);
#endif
    takes = makedev(about.stx_dev_major, about.stx_dev_minor) == replaced.st_dev;
    return 0;
  }
  if (errno != ENOSYS) return errno;
#else
  static_cast<void>(old_fd);
#endif
  struct stat info;
  do result = ::fstatat(folder, ".", &info, 0);
  while (result != 0 && errno == EINTR);
  if (result != 0) return errno;
  takes = info.st_dev == replaced.st_dev;
  return 0;
}

// Whether `folder` keeps every entry made in it (append-only): a file made
// there under a name of its own could neither take the output's name nor
// be removed, so a new output is made under its name at once.
bool folder_keeps_entries(int folder) {
#if TXT2_ATTRIBUTES && defined(STATX_ATTR_APPEND)
  struct statx about {};
  int result;
  do result = ::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &about);
  while (result != 0 && errno == EINTR);
  return result == 0 && (about.stx_attributes & STATX_ATTR_APPEND) != 0;
#else
  static_cast<void>(folder);
  return false;
#endif
}

// The extended attributes of a file: their names, NUL after each, in
// `names`; `size` bytes of them. 0, or the errno.
int list_attributes(int fd, char* names, std::size_t room, std::size_t& size) {
  size = 0;
#if !TXT2_ATTRIBUTES
  static_cast<void>(fd);
  static_cast<void>(names);
  static_cast<void>(room);
  return 0;
#else
  ssize_t n;
  do n = ::flistxattr(fd, names, room);
  while (n < 0 && errno == EINTR);
  if (n < 0) return errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : errno;
  size = static_cast<std::size_t>(n);
  return 0;
#endif
}

bool listed(const char* names, std::size_t size, const char* name) {
  for (const char* at = names; at < names + size; at += std::strlen(at) + 1) {
    if (std::strcmp(at, name) == 0) return true;
  }
  return false;
}

#if TXT2_ATTRIBUTES
ssize_t get_attribute(int fd, const char* name, char* value, std::size_t room) {
  ssize_t n;
  do n = ::fgetxattr(fd, name, value, room);
  while (n < 0 && errno == EINTR);
  return n;
}

int set_attribute(int fd, const char* name, const char* value, std::size_t size) {
  int result;
  do result = ::fsetxattr(fd, name, value, size, 0);
  while (result != 0 && errno == EINTR);
  return result;
}

int remove_attribute(int fd, const char* name) {
  int result;
  do result = ::fremovexattr(fd, name);
  while (result != 0 && errno == EINTR);
  return result;
}
#else
// Never called: no file lists an attribute here.
ssize_t get_attribute(int, const char*, char*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}
int set_attribute(int, const char*, const char*, std::size_t) {
  errno = ENOTSUP;
  return -1;
}
int remove_attribute(int, const char*) {
  errno = ENOTSUP;
  return -1;
}
#endif

// Room for the names of both files' attributes and one value of each (the
// system's limits on both), taken only for files that have attributes.
constexpr std::size_t kAttributeRoom = 65536;
struct AttributeRoom {
  char old_names[kAttributeRoom];
  char new_names[kAttributeRoom];
  char value[kAttributeRoom];
  char new_value[kAttributeRoom];
};

// Gives the new file on `fd` every attribute of the old file `old_fd`, and
// none that the new one got of its own (a folder's default ACL), unless
// it is the same.
Carried carry_attributes(int fd, int old_fd, AttributeRoom& room) {
  std::size_t old_size = 0, new_size = 0;
  if (int error = list_attributes(old_fd, room.old_names, kAttributeRoom, old_size); error != 0) {
    errno = error;
    return refused(error) ? Carried::kNotExactly : Carried::kFailed;
  }
  if (int error = list_attributes(fd, room.new_names, kAttributeRoom, new_size); error != 0) {
    errno = error;
    return refused(error) ? Carried::kNotExactly : Carried::kFailed;
  }
  for (const char* name = room.old_names; name < room.old_names + old_size;
       name += std::strlen(name) + 1) {
    ssize_t n = get_attribute(old_fd, name, room.value, kAttributeRoom);
    if (n < 0 && errno == ENODATA) continue;  // gone meanwhile
    if (n < 0) return refused(errno) ? Carried::kNotExactly : Carried::kFailed;
    if (listed(room.new_names, new_size, name)) {
      ssize_t m = get_attribute(fd, name, room.new_value, kAttributeRoom);
      if (m == n && std::memcmp(room.value, room.new_value, static_cast<std::size_t>(n)) == 0) {
        continue;
      }
    }
    if (set_attribute(fd, name, room.value, static_cast<std::size_t>(n)) != 0) {
      return refused(errno) ? Carried::kNotExactly : Carried::kFailed;
    }
  }
  for (const char* name = room.new_names; name < room.new_names + new_size;
       name += std::strlen(name) + 1) {
    if (listed(room.old_names, old_size, name)) continue;
    if (remove_attribute(fd, name) != 0 && errno != ENODATA) {
      return refused(errno) ? Carried::kNotExactly : Carried::kFailed;
    }
  }
  return Carried::kAll;
}

// Gives the new file on `fd` the owner, group, attributes and mode of the
// replaced file `old_fd`, whose status is `replaced`.
Carried carry_over(int fd, int old_fd, const struct stat& replaced) {
  struct stat made {};
  int result;
  do result = ::fstat(fd, &made);
  while (result != 0 && errno == EINTR);
  if (result != 0) return Carried::kFailed;
  // Owner and group first: a change of either clears set-id bits.
  if (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) {
    uid_t uid = made.st_uid == replaced.st_uid ? static_cast<uid_t>(-1) : replaced.st_uid;
    gid_t gid = made.st_gid == replaced.st_gid ? static_cast<gid_t>(-1) : replaced.st_gid;
    do result = ::fchown(fd, uid, gid);
    while (result != 0 && errno == EINTR);
    if (result != 0) return refused(errno) ? Carried::kNotExactly : Carried::kFailed;
  }
  // Most files have no attribute: asked first, without room for them.
  std::size_t old_size = 0, new_size = 0;
  if (int error = list_attributes(old_fd, nullptr, 0, old_size); error != 0) {
    errno = error;
    return refused(error) ? Carried::kNotExactly : Carried::kFailed;
  }
  if (int error = list_attributes(fd, nullptr, 0, new_size); error != 0) {
    errno = error;
    return refused(error) ? Carried::kNotExactly : Carried::kFailed;
  }
  if (old_size > 0 || new_size > 0) {
    auto* room = static_cast<AttributeRoom*>(std::malloc(sizeof(AttributeRoom)));
    if (room == nullptr) {
      errno = ENOMEM;
      return Carried::kFailed;
    }
    Carried carried = carry_attributes(fd, old_fd, *room);
    int saved = errno;
    std::free(room);
    errno = saved;
    if (carried != Carried::kAll) return carried;
  }
  // The mode last, an ACL's mask with it; set-id bits are given once more
  // after the last write, which clears them. A bit the system will not
  // give (set-group-ID of a group the runner is not in) is seen here.
  const mode_t mode = replaced.st_mode & 07777;
  do result = ::fchmod(fd, mode);
  while (result != 0 && errno == EINTR);
  if (result != 0) return refused(errno) ? Carried::kNotExactly : Carried::kFailed;
  do result = ::fstat(fd, &made);
  while (result != 0 && errno == EINTR);
  if (result != 0) return Carried::kFailed;
  if ((made.st_mode & 07777) != mode) return Carried::kNotExactly;
  g_final_mode = (mode & (S_ISUID | S_ISGID)) != 0 ? mode : 0;
  return Carried::kAll;
}

// Cuts the new file to its whole 128-byte blocks: a last block written in
// part (a close that failed, a signal at the last write) is not kept.
// False when the file holds none or cannot be cut, and is to go. Called
// from signal handlers too.
bool whole_blocks_only() {
  int fd = ::openat(g_folder, g_temp, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool kept = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 128;
  if (kept && info.st_size % 128 != 0) {
    int result;
    do result = ::ftruncate(fd, info.st_size / 128 * 128);
    while (result != 0 && errno == EINTR);
    kept = result == 0;
  }
  ::close(fd);
  return kept;
}

}  // namespace

int make_new_output(const char* target, const struct stat* replaced, int old_fd, bool& in_place) {
  in_place = false;
  remove_new_output();
  if (g_folder != AT_FDCWD) ::close(g_folder);
  g_folder = AT_FDCWD;
  g_final_mode = 0;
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
  // Another user's file could not be given back to its owner: it is
  // written in place, without a file made for nothing.
  if (replaced != nullptr && ::geteuid() != 0 && ::geteuid() != replaced->st_uid) {
    in_place = true;
    return -1;
  }
  int folder = open_folder(target, slash);
  if (folder == -1) return -1;
  auto fail = [&](int error) {
    if (folder != AT_FDCWD && folder != g_folder) ::close(folder);
    errno = error;
    return -1;
  };
  if (replaced == nullptr && folder_keeps_entries(folder)) {
    in_place = true;
    return fail(0);
  }
  if (replaced != nullptr) {
    bool takes = false;
    if (int error = folder_takes_replacement(folder, old_fd, *replaced, takes); error != 0) {
      return fail(error);
    }
    if (!takes) {
      in_place = true;
      return fail(0);
    }
  }
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t state = static_cast<std::uint64_t>(now.tv_nsec) ^
                        (static_cast<std::uint64_t>(now.tv_sec) << 32) ^
                        reinterpret_cast<std::uintptr_t>(&now);
  // A new output gets the normal attributes; a replacing file is the
  // runner's alone until it carries all the replaced file has.
  const mode_t mode = replaced == nullptr ? 0666 : 0600;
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
      g_closed = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      g_pending = 1;
    }
    int saved = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) return fail(errno);
  if (replaced != nullptr) {
    Carried carried = carry_over(fd, old_fd, *replaced);
    if (carried != Carried::kAll) {
      int saved = errno;
      ::close(fd);
      remove_new_output();
      if (g_folder != AT_FDCWD) ::close(g_folder);
      g_folder = AT_FDCWD;
      in_place = carried == Carried::kNotExactly;
      errno = in_place ? 0 : saved;
      return -1;
    }
  }
  return fd;
}

int finish_new_output(int fd) {
  if (g_pending == 0 || g_final_mode == 0) return 0;
  int result;
  do result = ::fchmod(fd, g_final_mode);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

bool new_output_pending() {
  return g_pending != 0;
}

void remove_new_output() {
  if (g_pending == 0) return;
  // Removed first and forgotten after: a signal in between removes it once
  // more, which finds nothing.
  int saved = errno;
  if (::unlinkat(g_folder, g_temp, 0) != 0 && errno != ENOENT) g_removal_error = errno;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_pending = 0;
  errno = saved;
}

int removal_failure() {
  return g_removal_error;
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

void note_new_output_closed() {
  g_closed = 1;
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
  int saved = errno;
  // The whole blocks still waiting go first, as if each had gone when full.
  if (g_replacing == 0 && g_waiting_fd >= 0) {
    const std::size_t whole = *g_waiting_count / 128 * 128;
    const int fd = g_waiting_fd;
    g_waiting_fd = -1;  // once
    if (whole > 0 && write_all(fd, reinterpret_cast<const char*>(g_waiting), whole) == 0) {
      g_written = 1;
    }
  }
  if (g_replacing != 0 || g_written == 0 || (g_closed == 0 && !whole_blocks_only())) {
    remove_new_output();
    errno = saved;
    return;
  }
  if (::linkat(g_folder, g_temp, g_folder, g_name, 0) != 0 && errno != EEXIST) {
    // A file system without hard links: renamed, while nothing has the name.
    struct stat named;
    if (::fstatat(g_folder, g_name, &named, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        ::renameat(g_folder, g_temp, g_folder, g_name) == 0) {
      g_pending = 0;
      errno = saved;
      return;
    }
  }
  remove_new_output();
  errno = saved;
}

}  // namespace txt2
