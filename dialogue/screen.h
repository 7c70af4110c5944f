// Writing to the screen, where a pending Ctrl-Break is noticed: each call
// below but end_by_break first ends the run by end_by_break when a break is
// pending, which a bare console.write does not.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "strings/text_buffer.h"

namespace txt2 {

// Ends the run for Ctrl-Break: an existing output kept as it was, a new one
// with the blocks written before (or removed, if none was), typeahead thrown away, "^C" and a line
// end shown, the terminal restored, then the process ended by the break (on POSIX by SIGINT; exit
// code 255 for a keyboard gone, and on Windows).
[[noreturn]] void end_by_break(Platform& platform);

// A file name as the screen (or the standard error) shows it: each control
// character as '?', so that no name can drive the terminal: C0 (0x00 to
// 0x1F), DEL, and C1 (U+0080 to U+009F where the screen takes UTF-8, with
// any byte 0x80 to 0x9F that begins no character; otherwise the bytes 0x80
// to 0x9F). The file itself is opened by its real name.
TextBuffer shown_name(std::string_view name, bool utf8);
// The same, the screen asked for its character set only when the name
// holds a byte above 0x7F (finding it out may load the user's locale).
TextBuffer shown_name(Platform& platform, std::string_view name);

// The text at the cursor, once no break is pending.
void show_after_break_check(Platform& platform, std::string_view text);
void show_line(Platform& platform, std::string_view text);  // text and a line end, the same way
void clear_screen(Platform& platform);
void set_text_color(Platform& platform, int color);

}  // namespace txt2
