// The file system as the programs see it: handles, blocks and DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

// A file open in the system; what the number means is the system's own.
using Handle = int;

class FileSystem {
 protected:
  // Never deleted through this interface: whoever makes a FileSystem keeps it.
  ~FileSystem() = default;

 public:
  // The handles the process was started with, which it never releases.
  virtual Handle standard_input_handle() = 0;
  virtual Handle standard_output_handle() = 0;
  // Opens an existing file read-only. A directory is refused with 5.
  [[nodiscard]] virtual ErrorNumber open_read(std::string_view name, Handle& handle) = 0;
  // Opens a file for writing, making it when there is none. An existing
  // file keeps its bytes until `truncate`. `created` tells whether this
  // open made the file (or opened again one that an earlier open of the
  // run made). A made file that the run ends without writing to is removed
  // by `remove_unwritten` (and, where the system ends the process by a
  // signal, on that way out too).
  [[nodiscard]] virtual ErrorNumber create(std::string_view name, Handle& handle,
                                           bool& created) = 0;
  // Cuts the file open on `handle` to 0 bytes.
  [[nodiscard]] virtual ErrorNumber truncate(Handle handle) = 0;
  // One read call of at most `size` bytes; `got` is 0 when no byte is left.
  [[nodiscard]] virtual ErrorNumber read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                         std::size_t& got) = 0;
  // One write call; `written` may be less than `size`. A disk file takes
  // what it can; a pipe, a socket or a device is given the rest in further
  // calls, so that only a full disk writes less.
  [[nodiscard]] virtual ErrorNumber write(Handle handle, const std::uint8_t* buffer,
                                          std::size_t size, std::size_t& written) = 0;
  // Whether the handle is a character device (terminal, null device, printer).
  virtual bool is_device(Handle handle) = 0;
  // Whether the handle is a regular file, which opening its name again
  // gives anew from its first byte (a FIFO, a pipe or a device does not).
  virtual bool is_regular_file(Handle handle) = 0;
  [[nodiscard]] virtual ErrorNumber close(Handle handle) = 0;
  // Whether the two handles are open on one regular file, however each was
  // opened (another path, a hard or symbolic link, a redirection). A
  // question the system cannot answer gives its error, and `same` is then
  // not to be trusted.
  [[nodiscard]] virtual ErrorNumber same_regular_file(Handle a, Handle b, bool& same) = 0;
  // Removes the file that `create` made, when no byte has been written to
  // it and its name still is that file; otherwise does nothing. For a run
  // that ends before its output has begun.
  virtual void remove_unwritten() = 0;
};

}  // namespace txt2
