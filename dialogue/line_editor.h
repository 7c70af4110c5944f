// The keyboard line editor behind the console's text input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "text/text_input.h"

namespace txt2 {

constexpr std::size_t kMaxAnswerLength = 126;
// The longest answer and its CR LF fill the keyboard's block, which the
// editor writes into.
static_assert(kMaxAnswerLength + 2 == kBlockSize);

// Edits one line from the keyboard and puts its characters followed by
// CR LF into `line` (room for kBlockSize bytes); returns how many bytes
// that is.
std::size_t edit_line(Platform& platform, std::uint8_t* line);

// The keyboard line editor as a text file, open for the whole run.
TextInput console_input(Platform& platform);

}  // namespace txt2
