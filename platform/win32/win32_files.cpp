#include "platform/win32/win32_files.h"

#include "platform/win32/win32_break.h"
#include "platform/win32/win32_console_text.h"
#include "platform/win32/win32_error_map.h"
#include "platform/win32/win32_text.h"

namespace txt2 {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

ErrorNumber last_error() {
  return dos_error_from_win32(GetLastError());
}

// The name as the system's file functions take it. A name too long for the
// old limit of MAX_PATH characters becomes a whole path with the prefix
// "\\?\" ("\\?\UNC\" for a share), which lifts that limit; a shorter one,
// and one that has the prefix already, is left as it is.
std::wstring system_name(std::string_view name) {
  std::wstring wide = wide_from_utf8(name);
  // The longest name of a folder that still takes the 8.3 name of a file.
  constexpr std::size_t kShortName = MAX_PATH - 12;
  if (wide.size() < kShortName || wide.rfind(L"\\\\?\\", 0) == 0 ||
      wide.rfind(L"\\\\.\\", 0) == 0) {
    return wide;
  }
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  DWORD n = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return wide;
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.index[0] == b.index[0] && a.index[1] == b.index[1] &&
         (a.volume == b.volume || a.volume == 0 || b.volume == 0);
}

// Whether `file` is a regular file on a disk, with its identity; a disk
// file the system cannot tell about gives the error met. Where the older
// question fails for a handle the process was given (Wine's standard
// handles), the identity comes from the newer one, which may leave the
// volume unsaid: the index alone then tells the file.
ErrorNumber regular_identity(HANDLE file, bool& regular, FileIdentity& identity) {
  regular = false;
  if (GetFileType(file) != FILE_TYPE_DISK) return kOk;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index[0] = (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity.index[1] = 0;
    return kOk;
  }
  FILE_STANDARD_INFO standard;
  FILE_ID_INFO id;
  if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
    return last_error();
  }
  regular = !standard.Directory;
  identity.volume = id.VolumeSerialNumber;
  static_assert(sizeof id.FileId.Identifier == sizeof identity.index);
  memcpy(identity.index, id.FileId.Identifier, sizeof identity.index);
  return kOk;
}

// The attributes a replaced file gives the file that replaces it.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The whole name of the file open on `file`, links followed; empty where
// the system cannot tell.
std::wstring final_name(HANDLE file) {
  DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, name.data(), size, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= size) return {};
  name.resize(n);
  return name;
}

// The identity of `file` when it is a regular file on a disk; false for
// anything else, and where the system cannot tell.
bool identify(HANDLE file, FileIdentity& identity) {
  bool regular = false;
  return regular_identity(file, regular, identity) == kOk && regular;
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
      GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) && info.Directory) {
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
  if (index == open_.size())
    open_.push_back(file);
  else
    open_[index] = file;
  return static_cast<Handle>(index) + kFirstOwn;
}

ErrorNumber Win32FileSystem::open_read(std::string_view name, Handle& handle) {
  // A directory cannot be opened this way: the system refuses it with 5.
  HANDLE file = CreateFileW(system_name(name).c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  handle = keep(file);
  return kOk;
}

HANDLE Win32FileSystem::make_new_file(const std::wstring& target) {
  std::size_t slash = target.find_last_of(L"\\/");
  std::size_t base = slash == std::wstring::npos ? 0 : slash + 1;
  if (base == target.size()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  static const wchar_t kLetters[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  ULONGLONG state = GetTickCount64() ^ (ULONGLONG{GetCurrentProcessId()} << 32) ^
                    reinterpret_cast<ULONG_PTR>(&target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = target.substr(0, base) + L"." + target.substr(base) + L".";
    ULONGLONG z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    for (int i = 0; i < 6; ++i, z /= 62) name += kLetters[z % 62];
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      new_name_ = name;
      target_ = target;
      return file;
    }
    DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

ErrorNumber Win32FileSystem::create(std::string_view name, Handle& handle, bool& created) {
  created = false;
  discard_output();
  // Others may read the output while it is written, not write it. An
  // existing file of one name is replaced by a new file made beside it;
  // any other is opened as it is, to be cut by truncate.
  std::wstring wide = system_name(name);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return last_error();
    HANDLE made = make_new_file(wide);
    if (made == INVALID_HANDLE_VALUE) return last_error();
    handle = keep(made);
    replacing_ = false;
  } else {
    BY_HANDLE_FILE_INFORMATION info;
    FileIdentity identity;
    HANDLE made = INVALID_HANDLE_VALUE;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nNumberOfLinks == 1 &&
        identify(file, identity)) {
      // The file the name leads to is replaced, beside itself: a symbolic
      // link stays a link.
      std::wstring target = final_name(file);
      made = make_new_file(target.empty() ? wide : target);
      replaced_attributes_ = info.dwFileAttributes & kKeptAttributes;
    }
    if (made == INVALID_HANDLE_VALUE) {
      handle = keep(file);
      return kOk;
    }
    CloseHandle(file);
    handle = keep(made);
    replacing_ = true;
    replaced_ = identity;
  }
  created = true;
  new_handle_ = handle;
  written_ = false;
  closed_whole_ = false;
  text_known_ = false;
  return kOk;
}

ErrorNumber Win32FileSystem::truncate(Handle handle) {
  // After Ctrl-C an output written in place is not touched any more.
  if (break_requested() && handle != new_handle_) return kBreakInterrupted;
  HANDLE file = native(handle);
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    return last_error();
  }
  return kOk;
}

void Win32FileSystem::release_new_file() {
  if (new_handle_ >= 0) close(new_handle_);
  new_handle_ = -1;
}

ErrorNumber Win32FileSystem::put_output_in_place() {
  release_new_file();
  if (new_name_.empty()) return kOk;
  ErrorNumber error = kOk;
  // The text is never the output: whatever the name leads to now.
  if (text_known_) {
    HANDLE named = CreateFileW(target_.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named != INVALID_HANDLE_VALUE) {
      FileIdentity identity;
      if (identify(named, identity) && same_file(identity, text_)) error = kAccessDenied;
      CloseHandle(named);
    }
  }
  // The replaced file's attributes (hidden and the rest) go with the new
  // one; ReplaceFileW keeps its owner and permissions as well. Where it
  // cannot replace it, a file that another program holds open ends the
  // run with the sharing error; only one that has gone meanwhile lets the
  // new file be moved to the name.
  if (error == kOk && replacing_ && replaced_attributes_ != 0 &&
      !SetFileAttributesW(new_name_.c_str(), replaced_attributes_)) {
    error = last_error();
  }
  // Whether the replaced file may go: asked first, since a ReplaceFileW
  // that fails may leave a file of its own behind (Wine's does).
  auto may_go = [this](bool& gone) {
    gone = false;
    HANDLE held = CreateFileW(target_.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held != INVALID_HANDLE_VALUE) {
      CloseHandle(held);
      return kOk;
    }
    gone = GetLastError() == ERROR_FILE_NOT_FOUND;
    return gone ? kOk : last_error();
  };
  bool move = error == kOk && !replacing_;
  if (error == kOk && replacing_) {
    bool gone = false;
    error = may_go(gone);
    if (error == kOk && !gone &&
        !ReplaceFileW(target_.c_str(), new_name_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr)) {
      ErrorNumber replace_error = last_error();
      error = may_go(gone);
      if (error == kOk && !gone) error = replace_error;
    }
    move = error == kOk && gone;
  }
  if (move && !MoveFileExW(new_name_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = last_error();
  }
  if (error != kOk) DeleteFileW(new_name_.c_str());
  new_name_.clear();
  return error;
}

void Win32FileSystem::discard_output() {
  release_new_file();
  if (new_name_.empty()) return;
  DeleteFileW(new_name_.c_str());
  new_name_.clear();
}

void Win32FileSystem::keep_written_output() {
  // A new file not closed whole keeps its whole 128-byte blocks only: a
  // last block written in part (a close that failed) goes.
  bool kept = written_ && !replacing_;
  if (kept && !closed_whole_) {
    HANDLE file = new_handle_ >= 0 ? native(new_handle_) : INVALID_HANDLE_VALUE;
    LARGE_INTEGER size = {};
    kept = file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) && size.QuadPart >= 128;
    if (kept && size.QuadPart % 128 != 0) {
      size.QuadPart -= size.QuadPart % 128;
      kept = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
  }
  release_new_file();
  // Only where nothing has the name yet.
  if (!new_name_.empty() && kept && MoveFileExW(new_name_.c_str(), target_.c_str(), 0)) {
    new_name_.clear();
  }
  discard_output();
}

ErrorNumber Win32FileSystem::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                  std::size_t& got) {
  got = 0;
  // Ctrl-C cuts the text short: no read after it, which could block for
  // good, and no conversion goes on as if the text had ended.
  if (break_requested()) return kBreakInterrupted;
  // Typed text: the console's characters as UTF-8, not its code page's bytes.
  DWORD mode = 0;
  if (GetConsoleMode(native(handle), &mode)) {
    return read_console_text(native(handle), console_text_, buffer, size, got);
  }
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

ErrorNumber Win32FileSystem::read_at(Handle handle, std::uint64_t offset, std::uint8_t* buffer,
                                     std::size_t size, std::size_t& got) {
  got = 0;
  // A synchronous handle reads from the place the OVERLAPPED record gives.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (!ReadFile(native(handle), buffer, static_cast<DWORD>(size), &n, &at)) {
    DWORD e = GetLastError();
    if (e == ERROR_HANDLE_EOF) return kOk;
    return dos_error_from_win32(e);
  }
  got = n;
  return kOk;
}

ErrorNumber Win32FileSystem::write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                                   std::size_t& written) {
  written = 0;
  // After Ctrl-C nothing more reaches an output written in place; only a
  // new output's own file may still take its whole blocks.
  if (break_requested() && handle != new_handle_) return kBreakInterrupted;
  HANDLE file = native(handle);
  bool disk = GetFileType(file) == FILE_TYPE_DISK;
  while (written < size) {
    DWORD n = 0;
    if (!WriteFile(file, buffer + written, static_cast<DWORD>(size - written), &n, nullptr)) {
      return last_error();
    }
    if (n > 0 && handle == new_handle_) written_ = true;
    written += n;
    // A disk file that takes part of a block is full, for the caller to
    // judge; a pipe or a device takes the rest in further calls.
    if (n == 0 || disk) break;
  }
  return kOk;
}

bool Win32FileSystem::is_device(Handle handle) {
  return GetFileType(native(handle)) == FILE_TYPE_CHAR;
}

bool Win32FileSystem::is_regular_file(Handle handle) {
  FileIdentity identity;
  return identify(native(handle), identity);
}

ErrorNumber Win32FileSystem::close(Handle handle) {
  HANDLE file = native(handle);
  if (handle < kFirstOwn || file == INVALID_HANDLE_VALUE) return kInvalidHandle;
  open_[static_cast<std::size_t>(handle - kFirstOwn)] = INVALID_HANDLE_VALUE;
  const bool new_file = handle == new_handle_;
  if (new_file) new_handle_ = -1;
  if (!CloseHandle(file)) return last_error();
  if (new_file) closed_whole_ = true;
  return kOk;
}

ErrorNumber Win32FileSystem::same_regular_file(Handle a, Handle b, bool& same) {
  same = false;
  FileIdentity first, second;
  bool first_regular = false, second_regular = false;
  if (ErrorNumber e = regular_identity(native(a), first_regular, first); e != kOk) return e;
  if (ErrorNumber e = regular_identity(native(b), second_regular, second); e != kOk) return e;
  // The new file stands for the one it replaces; the other is the text,
  // asked about again before the rename.
  if (a == new_handle_ || b == new_handle_) {
    bool text_regular = a == new_handle_ ? second_regular : first_regular;
    text_ = a == new_handle_ ? second : first;
    text_known_ = text_regular;
    if (!replacing_) return kOk;
    if (a == new_handle_)
      first = replaced_;
    else
      second = replaced_;
    if (a == new_handle_)
      first_regular = true;
    else
      second_regular = true;
  }
  same = first_regular && second_regular && same_file(first, second);
  return kOk;
}

}  // namespace txt2
