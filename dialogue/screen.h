// Writing to the screen, where a pending Ctrl-Break is noticed: each call
// below but end_by_break first ends the run by end_by_break when a break is
// pending, which a bare console.write does not.
#pragma once

#include <string_view>

#include "strings/text_buffer.h"
#include "platform/platform.h"

namespace txt2 {

// Ends the run for Ctrl-Break: an output the run made and has not written
// removed, typeahead thrown away, "^C" and a line end shown, the terminal
// restored, then the process ended by the break (on POSIX by SIGINT; exit
// code 255 for a keyboard gone, and on Windows).
[[noreturn]] void end_by_break(Platform& platform);

// A file name as the screen shows it: each control byte (0x00 to 0x1F and
// 0x7F) as '?', so that no name can drive the terminal. The file itself is
// opened by its real name.
TextBuffer shown_name(std::string_view name);

// The text at the cursor, once no break is pending.
void show_after_break_check(Platform& platform, std::string_view text);
void show_line(Platform& platform, std::string_view text);  // text and a line end, the same way
void clear_screen(Platform& platform);
void set_text_color(Platform& platform, int color);

}  // namespace txt2
