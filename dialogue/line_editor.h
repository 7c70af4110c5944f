// The keyboard line editor behind the console's text input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "text/text_input.h"

namespace txt2 {

constexpr std::size_t kMaxAnswerLength = 126;

// Edits one line from the keyboard and puts its characters followed by
// CR LF into `line` (room for 128 bytes); returns how many bytes that is.
std::size_t edit_line(Platform& platform, std::uint8_t* line);

// The keyboard line editor as a text file, open for the whole run.
TextInput console_input(Platform& platform);

}  // namespace txt2
