// Files written as text or bytes, in 128-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frontend/text_input.h"
#include "platform/platform.h"

namespace txt2 {

struct TextOutput {
  Platform* platform = nullptr;
  bool is_open = false;
  bool is_device = false;  // a character device gets every write at once
  Handle handle = -1;
  std::uint8_t block[kBlockSize] = {};
  std::size_t fill = 0;
};

// Creates (or truncates) a file by its whole name; an empty name or "-" is the
// standard output.
ErrorNumber create(TextOutput& output, Platform& platform, std::string_view name);
ErrorNumber write_text(TextOutput& output, std::string_view text);
// The text followed by CR LF.
ErrorNumber write_line(TextOutput& output, std::string_view text);
// The pieces one after the other, then CR LF: one writing operation.
ErrorNumber write_line(TextOutput& output, std::span<const std::string_view> pieces);
ErrorNumber write_byte(TextOutput& output, std::uint8_t byte);
ErrorNumber close(TextOutput& output);

}  // namespace txt2
