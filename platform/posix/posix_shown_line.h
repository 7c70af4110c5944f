// The line of the screen the cursor is on, as the program wrote it: what
// came since the last line end, each Backspace taking back one character.
// Lets a prompt and the answer typed so far be drawn again after the
// program was stopped and went on, when the shell has written over them.
#pragma once

#include <cstddef>
#include <string_view>

namespace txt2 {

struct ShownLine {
  // Room for the longest prompt and answer; a longer line keeps its start.
  char bytes[512];
  std::size_t size = 0;
  // A character is a whole UTF-8 character, as the terminal shows it in
  // one column; otherwise a byte.
  bool utf8 = false;
};

// Takes in text written to the screen: a CR or LF starts the line anew, a
// Backspace (0x08) removes the last character.
void add_shown(ShownLine& line, std::string_view text);

}  // namespace txt2
