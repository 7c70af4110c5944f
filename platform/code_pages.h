// The system's tables of single-byte code pages.
#pragma once

#include <array>

#include "platform/error_number.h"

namespace txt2 {

// The character of each byte 0x00 to 0xFF, as a Unicode code point.
using CodePageTable = std::array<char32_t, 256>;
// In a table: a byte that stands for no character.
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

class CodePages {
 protected:
  // Never deleted through this interface: whoever makes a CodePages keeps it.
  ~CodePages() = default;

 public:
  // The table of code page `number` (DOS and IBM numbering: 852, 437, ...).
  // `known` is false when the system knows no such code page, or it is not
  // one byte a character. A table the system has but could not give (no
  // memory, a failed read of its tables) is the error met.
  [[nodiscard]] virtual ErrorNumber table(unsigned number, CodePageTable& table, bool& known) = 0;
};

}  // namespace txt2
