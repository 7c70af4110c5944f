#include "platform/posix/unwritten_output.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace txt2 {
namespace {

// Read by signal handlers: the name and identity are complete before
// g_known is set, and g_known is cleared before either changes.
volatile sig_atomic_t g_known = 0;
char g_name[PATH_MAX];
dev_t g_device;
ino_t g_inode;

}  // namespace

void remember_unwritten(const char* name, std::size_t size, const struct stat& made) {
  g_known = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (size >= sizeof g_name) return;
  std::memcpy(g_name, name, size);
  g_name[size] = '\0';
  g_device = made.st_dev;
  g_inode = made.st_ino;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_known = 1;
}

bool is_unwritten(const struct stat& info) {
  return g_known != 0 && info.st_dev == g_device && info.st_ino == g_inode;
}

void forget_unwritten() { g_known = 0; }

void remove_unwritten_output() {
  if (g_known == 0) return;
  g_known = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // lstat: a symbolic link put in place of the name is not the file.
  struct stat named;
  if (::lstat(g_name, &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == g_device &&
      named.st_ino == g_inode) {
    ::unlink(g_name);
  }
}

}  // namespace txt2
