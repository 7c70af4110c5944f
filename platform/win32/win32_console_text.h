// A text typed at the console, read as the console's characters (UTF-16)
// and handed on as UTF-8, the bytes the same keys give on a UTF-8 terminal.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

struct ConsoleText {
  std::string pending;         // UTF-8 read from the console, not yet handed on
  wchar_t high_surrogate = 0;  // a character's first half, whose second half is still to come
};

// Adds the UTF-8 of `units` to `text.pending`; a pair cut between two reads
// is joined, and a half without its other half becomes U+FFFD.
void take_console_units(ConsoleText& text, std::wstring_view units);

// Moves up to `size` bytes of `text.pending` to `buffer`; how many.
std::size_t hand_on(ConsoleText& text, std::uint8_t* buffer, std::size_t size);

// One read of the console input `console` (ReadConsoleW) for up to `size`
// bytes of UTF-8; `got` is 0 at the end (a read that gives no character).
// Ctrl-C during the read gives kBreakInterrupted.
[[nodiscard]] ErrorNumber read_console_text(HANDLE console, ConsoleText& text, std::uint8_t* buffer,
                                            std::size_t size, std::size_t& got);

}  // namespace txt2
