// The file system through POSIX descriptors.
#pragma once

#include "platform/files.h"

namespace txt2 {

// Standard input and output are the fixed descriptors 0 and 1, which need no open. The calls that
// can fail return an ErrorNumber and hand any handle or byte count back through a reference
// parameter, while the questions about a handle answer with a plain bool.
class PosixFileSystem : public FileSystem {
 public:
  Handle standard_input_handle() override { return 0; }
  Handle standard_output_handle() override { return 1; }
  ErrorNumber open_read(std::string_view name, Handle& handle) override;
  ErrorNumber create(std::string_view name, Handle& handle) override;
  ErrorNumber read(Handle handle, std::uint8_t* buffer, std::size_t size,
                   std::size_t& got) override;
  ErrorNumber write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                    std::size_t& written) override;
  bool is_device(Handle handle) override;
  bool is_regular_file(Handle handle) override;
  ErrorNumber close(Handle handle) override;
  bool same_regular_file(Handle handle, std::string_view name) override;
};

}  // namespace txt2
