// Finding where a line stops: the bytes CR, LF and 0x1A.
#pragma once

#include <cstddef>
#include <cstdint>

namespace txt2 {

// The first of bytes[from..end) that is CR, LF or 0x1A, or `end` when none
// is. Reads whole words: up to 31 bytes behind `end` may be loaded (and are
// ignored), so the buffer must reach that far.
std::size_t find_line_stop(const std::uint8_t* bytes, std::size_t from, std::size_t end);

// The same, one byte at a time: the rule the fast scan keeps.
std::size_t find_line_stop_bytewise(const std::uint8_t* bytes, std::size_t from, std::size_t end);

}  // namespace txt2
