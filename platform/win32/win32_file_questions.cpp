// What the file system is asked to tell the user: whether a handle is a
// console, and what a name that could not be opened leads to.
#include <string>

#include "platform/win32/win32_files.h"
#include "platform/win32/win32_text.h"

namespace txt2 {

bool Win32FileSystem::is_terminal(Handle handle) {
  DWORD mode;
  return GetConsoleMode(native(handle), &mode) != 0;
}

NameKind Win32FileSystem::name_kind(std::string_view name) {
  const std::wstring wide = wide_from_utf8(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? NameKind::kFolder : NameKind::kFile;
  }
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
      return NameKind::kNothing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return NameKind::kNoFolder;
    case ERROR_FILENAME_EXCED_RANGE:
      return NameKind::kTooLong;
    default:
      return NameKind::kUnknown;
  }
}

}  // namespace txt2
