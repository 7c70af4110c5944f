// The file system through Windows handles. Names are UTF-8 and reach the
// system as UTF-16, so any name the command line can hold works.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win32/win32_console_text.h"

namespace txt2 {

// Which file a handle is open on: its volume and its index there.
struct FileIdentity {
  ULONGLONG volume = 0;  // 0: the system did not say
  ULONGLONG index[2] = {};
};

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem();
  Handle standard_input_handle() override { return kInput; }
  Handle standard_output_handle() override { return kOutput; }
  [[nodiscard]] ErrorNumber open_read(std::string_view name, Handle& handle) override;
  [[nodiscard]] ErrorNumber create(std::string_view name, Handle& handle, bool& created) override;
  [[nodiscard]] ErrorNumber truncate(Handle handle) override;
  [[nodiscard]] ErrorNumber read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                 std::size_t& got) override;
  [[nodiscard]] ErrorNumber read_at(Handle handle, std::uint64_t offset, std::uint8_t* buffer,
                                    std::size_t size, std::size_t& got) override;
  [[nodiscard]] ErrorNumber write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                                  std::size_t& written) override;
  bool is_device(Handle handle) override;
  bool is_regular_file(Handle handle) override;
  [[nodiscard]] ErrorNumber close(Handle handle) override;
  [[nodiscard]] ErrorNumber same_regular_file(Handle a, Handle b, bool& same) override;
  [[nodiscard]] ErrorNumber put_output_in_place() override;
  void discard_output() override;
  void keep_written_output() override;
  // Names of any length the system takes: a long one is given to it as a
  // whole path with the prefix "\\?\", up to 32,767 UTF-16 characters.
  bool takes_long_names() const override { return true; }
  // In win32_file_questions.cpp.
  bool is_terminal(Handle handle) override;
  NameKind name_kind(std::string_view name) override;

 private:
  // The system's handle behind a number: the three standard handles, then
  // the files opened, from kFirstOwn on, each a place of `open_`.
  static constexpr Handle kInput = 0;
  static constexpr Handle kOutput = 1;
  static constexpr Handle kError = 2;
  static constexpr Handle kFirstOwn = 3;
  HANDLE native(Handle handle) const;
  Handle keep(HANDLE file);
  HANDLE standard_[3];
  std::vector<HANDLE> open_;
  // Makes the new file beside `target`; its handle, or INVALID_HANDLE_VALUE.
  HANDLE make_new_file(const std::wstring& target);
  // Releases the new file's handle, which shares no deletion, before the
  // file is renamed or deleted.
  void release_new_file();
  // The new file of the create waiting for its name (empty: none), the
  // output's name, whether a file is there to replace (and which), whether
  // a byte was written, the handle while open (-1 once released), and the
  // text compared with it.
  std::wstring new_name_;
  std::wstring target_;
  bool replacing_ = false;
  FileIdentity replaced_;
  DWORD replaced_attributes_ = 0;  // the ones it gives the new file
  bool written_ = false;
  bool closed_whole_ = false;  // the new file closed, every byte written
  Handle new_handle_ = -1;
  bool text_known_ = false;
  FileIdentity text_;
  // What the console gave and the reads have not yet taken: there is one
  // console, whichever handle reads it.
  ConsoleText console_text_;
};

}  // namespace txt2
