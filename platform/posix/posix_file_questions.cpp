// What the file system is asked to tell the user: whether a handle is a
// terminal, and what a name that could not be opened leads to.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_files.h"

namespace txt2 {
namespace {

// The status of `path` (at most PATH_MAX - 1 bytes, ended by a NUL); errno
// on failure.
bool status_of(const char* path, struct stat& info) {
  int result;
  do result = ::stat(path, &info);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

bool PosixFileSystem::is_terminal(Handle handle) {
  return ::isatty(handle) == 1;
}

NameKind PosixFileSystem::name_kind(std::string_view name) {
  // As the system takes a name: up to its first NUL byte.
  const void* nul = std::memchr(name.data(), '\0', name.size());
  const std::size_t size = nul ? static_cast<const char*>(nul) - name.data() : name.size();
  if (size >= PATH_MAX) return NameKind::kTooLong;
  char path[PATH_MAX];
  std::memcpy(path, name.data(), size);
  path[size] = '\0';
  struct stat info;
  if (status_of(path, info)) return S_ISDIR(info.st_mode) ? NameKind::kFolder : NameKind::kFile;
  switch (errno) {
    case ENAMETOOLONG:
      return NameKind::kTooLong;
    case ENOTDIR:
      return NameKind::kNoFolder;
    case ENOENT:
      break;
    default:
      return NameKind::kUnknown;
  }
  // Nothing there: in a folder that exists, or not.
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return NameKind::kNothing;
  if (slash == path) return NameKind::kNothing;  // the root folder is always there
  *slash = '\0';
  return status_of(path, info) && S_ISDIR(info.st_mode) ? NameKind::kNothing : NameKind::kNoFolder;
}

}  // namespace txt2
