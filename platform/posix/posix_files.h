// The file system through POSIX descriptors.
#pragma once

#include <sys/stat.h>

#include <array>

#include "platform/files.h"

namespace txt2 {

class PosixFileSystem : public FileSystem {
 public:
  Handle standard_input_handle() override { return 0; }
  Handle standard_output_handle() override { return 1; }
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
  void note_waiting_bytes(Handle handle, const std::uint8_t* bytes,
                          const std::size_t* count) override;
  // In posix_file_questions.cpp.
  bool is_terminal(Handle handle) override;
  NameKind name_kind(std::string_view name) override;
  // Names up to PATH_MAX bytes; the system refuses longer ones itself.
  bool takes_long_names() const override { return true; }

 private:
  // A descriptor this file system opened and has not closed. Its type,
  // device and inode stay as they are while it is open, so the system is
  // asked for them once. A run has at most two files open by name at a
  // time, the text and the new file (txt2com closes each before it opens it
  // again), so four entries leave room to spare; a descriptor that found no
  // free entry would be asked about each time (asked_), which costs calls
  // but gives the same answers.
  struct Opened {
    int fd = -1;
    bool known = false;
    bool awaits_writer = false;  // a FIFO opened here, no writer seen yet
    struct stat info;
  };

  void remember(int fd, const struct stat* info);
  // What the open file is; nullptr (and errno) when the system cannot tell.
  const struct stat* info_of(int fd);
  // A regular file or a block device: one whose short write means full.
  bool is_disk(Handle handle);

  std::array<Opened, 4> opened_ = {};
  // What a descriptor that is not among opened_ is, as last asked.
  struct stat unkept_info_;
  // The descriptor of the new file of the create, while it is open;
  // whether it replaces a file (whose status its entry of opened_ holds) or
  // is a new output; and the text last compared with it, asked about again
  // before the rename.
  int new_fd_ = -1;
  bool replacing_ = false;
  bool text_known_ = false;
  struct stat text_;
};

}  // namespace txt2
