#include "platform/win32/win32_files.h"

#include "platform/win32/win32_break.h"
#include "platform/win32/win32_error_map.h"
#include "platform/win32/win32_text.h"

namespace txt2 {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

ErrorNumber last_error() { return dos_error_from_win32(GetLastError()); }

// Whether `file` is a regular file on a disk, and its volume and file
// index, which tell a file whatever its name.
bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

Win32FileSystem::~Win32FileSystem() {
  for (HANDLE file : open_) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

namespace {

// A standard handle, or none (INVALID_HANDLE_VALUE, which every use refuses
// with 6) where the process was started without it. Wine puts whatever its
// start-up left on a closed POSIX descriptor there, a directory: no handle
// either.
HANDLE standard_handle(DWORD which) {
  HANDLE file = GetStdHandle(which);
  if (file == nullptr) return INVALID_HANDLE_VALUE;
  FILE_STANDARD_INFO info;
  if (GetFileType(file) == FILE_TYPE_DISK &&
      GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
      info.Directory) {
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

Win32FileSystem::Win32FileSystem()
    : standard_{standard_handle(STD_INPUT_HANDLE), standard_handle(STD_OUTPUT_HANDLE),
                standard_handle(STD_ERROR_HANDLE)} {}

HANDLE Win32FileSystem::native(Handle handle) const {
  if (handle >= kInput && handle <= kError) return standard_[handle];
  std::size_t index = static_cast<std::size_t>(handle - kFirstOwn);
  if (handle < kFirstOwn || index >= open_.size()) return INVALID_HANDLE_VALUE;
  return open_[index];
}

Handle Win32FileSystem::keep(HANDLE file) {
  std::size_t index = 0;
  while (index < open_.size() && open_[index] != INVALID_HANDLE_VALUE) ++index;
  if (index == open_.size()) open_.push_back(file);
  else open_[index] = file;
  return static_cast<Handle>(index) + kFirstOwn;
}

ErrorNumber Win32FileSystem::open_read(std::string_view name, Handle& handle) {
  // A directory cannot be opened this way: the system refuses it with 5.
  HANDLE file = CreateFileW(wide_from_utf8(name).c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  handle = keep(file);
  return kOk;
}

ErrorNumber Win32FileSystem::create(std::string_view name, Handle& handle) {
  // Others may read the new file while it is written, not write it.
  HANDLE file = CreateFileW(wide_from_utf8(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  handle = keep(file);
  return kOk;
}

ErrorNumber Win32FileSystem::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                  std::size_t& got) {
  got = 0;
  // Ctrl-C cuts the text short: no read after it, which could block for
  // good, and no conversion goes on as if the text had ended.
  if (break_requested()) return kBreakInterrupted;
  DWORD n = 0;
  if (!ReadFile(native(handle), buffer, static_cast<DWORD>(size), &n, nullptr)) {
    DWORD e = GetLastError();
    if (break_requested()) return kBreakInterrupted;
    // The writer of a pipe has gone: no byte is left.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return kOk;
    return dos_error_from_win32(e);
  }
  // A console read that Ctrl-C ends gives no byte.
  if (break_requested()) return kBreakInterrupted;
  got = n;
  return kOk;
}

ErrorNumber Win32FileSystem::write(Handle handle, const std::uint8_t* buffer,
                                   std::size_t size, std::size_t& written) {
  DWORD n = 0;
  BOOL done = WriteFile(native(handle), buffer, static_cast<DWORD>(size), &n, nullptr);
  written = n;
  return done ? kOk : last_error();
}

bool Win32FileSystem::is_device(Handle handle) {
  return GetFileType(native(handle)) == FILE_TYPE_CHAR;
}

bool Win32FileSystem::is_regular_file(Handle handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return identify(native(handle), info);
}

ErrorNumber Win32FileSystem::close(Handle handle) {
  HANDLE file = native(handle);
  if (handle < kFirstOwn || file == INVALID_HANDLE_VALUE) return kInvalidHandle;
  open_[static_cast<std::size_t>(handle - kFirstOwn)] = INVALID_HANDLE_VALUE;
  return CloseHandle(file) ? kOk : last_error();
}

bool Win32FileSystem::same_regular_file(Handle handle, std::string_view name) {
  BY_HANDLE_FILE_INFORMATION open_file, named;
  if (!identify(native(handle), open_file)) return false;
  // Opened for no access at all: only to ask which file the name is.
  HANDLE other = CreateFileW(wide_from_utf8(name).c_str(), 0, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  bool same = identify(other, named) &&
              open_file.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
              open_file.nFileIndexHigh == named.nFileIndexHigh &&
              open_file.nFileIndexLow == named.nFileIndexLow;
  CloseHandle(other);
  return same;
}

}  // namespace txt2
