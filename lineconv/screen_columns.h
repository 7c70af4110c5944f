// Where a text line stands on a screen, as `cat` shows it at a terminal:
// what the --exact Pascal and BASIC files write a tab as, since Crt and
// bwBASIC move to tab stops of their own.
#pragma once

#include <cstdint>

#include "platform/error_number.h"

namespace txt2 {

// Tab stops every 8 columns, from column 0.
constexpr std::uint32_t kTabStop = 8;

// A text line's column, kept in the state of the line being written
// (ExactLine::state): the column in the low bits, and for a text in UTF-8
// how many continuation bytes the character begun still has.
constexpr std::uint32_t kColumnBits = 28;
constexpr std::uint32_t kColumnMask = (std::uint32_t{1} << kColumnBits) - 1;

constexpr std::uint32_t column_of(std::uint32_t state) {
  return state & kColumnMask;
}

// The blanks a tab at this state is written as: up to the next stop.
constexpr std::uint32_t tab_blanks(std::uint32_t state) {
  return kTabStop - column_of(state) % kTabStop;
}

// The state after `byte` of the text. `single_byte` is true for a text in
// a code page, where a byte is a character; otherwise the text is UTF-8 and
// the continuation bytes of a character take no column of their own. A
// control byte takes none (a backspace goes back one), a tab up to the
// next stop.
constexpr std::uint32_t column_after(std::uint32_t state, std::uint8_t byte, bool single_byte) {
  std::uint32_t column = column_of(state);
  std::uint32_t pending = state >> kColumnBits;
  if (!single_byte && pending > 0 && byte >= 0x80 && byte < 0xC0) {
    return (pending - 1) << kColumnBits | column;
  }
  pending = 0;
  if (byte == '\t') {
    column += tab_blanks(state);
  } else if (byte == 0x08) {
    column = column > 0 ? column - 1 : 0;
  } else if (byte >= 0x20 && byte != 0x7F) {
    ++column;
    if (!single_byte && byte >= 0xC2 && byte <= 0xF4)
      pending = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  }
  return pending << kColumnBits | (column & kColumnMask);
}

// Hands `add` the byte of the text as the file writes it, a tab as the
// blanks up to the next stop, and moves `state` past it. Gives the first
// error `add` gives.
template <typename Add>
ErrorNumber add_as_on_screen(std::uint8_t byte, std::uint32_t& state, bool single_byte, Add& add) {
  if (byte == '\t') {
    for (std::uint32_t n = tab_blanks(state); n > 0; --n) {
      if (ErrorNumber e = add(' '); e != kOk) return e;
    }
  } else if (ErrorNumber e = add(byte); e != kOk) {
    return e;
  }
  state = column_after(state, byte, single_byte);
  return kOk;
}

}  // namespace txt2
