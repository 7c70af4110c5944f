#include "dialogue/screen.h"

#include <cstring>

#include "strings/bounded_string.h"
#include "platform/break_ending.h"

namespace txt2 {
namespace {

void notice_break(Platform& platform) {
  if (platform.console.break_pending()) end_by_break(platform);
}

}  // namespace

void end_by_break(Platform& platform) {
  // An output the run made and has not begun to write goes with it.
  platform.files.remove_unwritten();
  end_run_by_break(platform.console, platform.process);
}

TextBuffer shown_name(std::string_view name) {
  TextBuffer shown(name);
  char* c = shown.data();
  for (char* end = c + shown.size(); c != end; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
  }
  return shown;
}

void show_after_break_check(Platform& platform, std::string_view text) {
  notice_break(platform);
  platform.console.write(text);
}

void show_line(Platform& platform, std::string_view text) {
  // One write for the text and its line end where both fit a line.
  if (text.size() <= kMaxStringLength) {
    char line[kMaxStringLength + 2];
    std::memcpy(line, text.data(), text.size());
    std::memcpy(line + text.size(), "\r\n", 2);
    show_after_break_check(platform, std::string_view(line, text.size() + 2));
    return;
  }
  show_after_break_check(platform, text);
  platform.console.write("\r\n");
}

void clear_screen(Platform& platform) {
  notice_break(platform);
  platform.console.clear();
}

void set_text_color(Platform& platform, int color) {
  notice_break(platform);
  platform.console.set_color(color);
}

}  // namespace txt2
