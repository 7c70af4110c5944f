// Writing to the screen, where a pending Ctrl-Break is noticed.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace txt2 {

// Ends the run for Ctrl-Break: typeahead thrown away, "^C" and a line end
// shown, the terminal restored, exit code 255.
[[noreturn]] void end_by_break(Platform& platform);

void show(Platform& platform, std::string_view text);
void show_line(Platform& platform, std::string_view text);  // text and a line end
void clear_screen(Platform& platform);
void set_text_color(Platform& platform, int color);

}  // namespace txt2
