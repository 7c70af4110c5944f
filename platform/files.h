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
  virtual ErrorNumber open_read(std::string_view name, Handle& handle) = 0;
  // Creates a file, or truncates an existing one to 0 bytes.
  virtual ErrorNumber create(std::string_view name, Handle& handle) = 0;
  // One read call of at most `size` bytes; `got` is 0 when no byte is left.
  virtual ErrorNumber read(Handle handle, std::uint8_t* buffer, std::size_t size,
                           std::size_t& got) = 0;
  // One write call; `written` may be less than `size`.
  virtual ErrorNumber write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                            std::size_t& written) = 0;
  // Whether the handle is a character device (terminal, null device, printer).
  virtual bool is_device(Handle handle) = 0;
  // Whether the handle is a regular file, which opening its name again
  // gives anew from its first byte (a FIFO, a pipe or a device does not).
  virtual bool is_regular_file(Handle handle) = 0;
  virtual ErrorNumber close(Handle handle) = 0;
  // Whether `name` is the same regular file as the one open on `handle`,
  // whatever the spelling (another path, a hard or symbolic link).
  virtual bool same_regular_file(Handle handle, std::string_view name) = 0;
};

}  // namespace txt2
