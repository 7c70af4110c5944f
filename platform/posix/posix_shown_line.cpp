#include "platform/posix/posix_shown_line.h"

#include <cstdint>

#include "strings/utf8.h"

namespace txt2 {
namespace {

bool continuation(char c) {
  return is_utf8_continuation(static_cast<std::uint8_t>(c));
}

// Removes the last character: on a UTF-8 terminal a lead byte and the
// continuation bytes after it (all it has, or fewer, as a character cut
// short is typed), and any other byte alone.
void take_back(ShownLine& line) {
  if (line.size == 0) return;
  std::size_t start = line.size - 1;
  std::size_t after = 0;  // continuation bytes before the end
  while (line.utf8 && start > 0 && after < 3 && continuation(line.bytes[start])) {
    --start;
    ++after;
  }
  bool whole = after > 0 && utf8_length(static_cast<std::uint8_t>(line.bytes[start])) > after;
  line.size = whole ? start : line.size - 1;
}

}  // namespace

void add_shown(ShownLine& line, std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      line.size = 0;
    } else if (c == '\b') {
      take_back(line);
    } else if (line.size < sizeof line.bytes) {
      line.bytes[line.size++] = c;
    }
  }
}

}  // namespace txt2
