#include "platform/posix/shown_line.h"

namespace txt2 {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many bytes may follow a UTF-8 lead byte.
std::size_t continuation_count(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return 0;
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
  bool whole = after > 0 && continuation_count(line.bytes[start]) >= after;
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
