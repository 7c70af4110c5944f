/*
 * Passes output on to the console, looking for a pending break at the start of each call, so that
 * a run busy writing ends at the next call.
 */
#include "frontend/screen.h"

#include <cstdlib>

#include "platform/error_number.h"

namespace txt2 {
namespace {

void notice_break(Platform& platform) {
  if (platform.console.break_pending()) end_by_break(platform);
}

}  // namespace

// The ^C is written before restore, while the console is still set up for the run; exit comes
// last, as nothing after it runs.
void end_by_break(Platform& platform) {
  platform.console.discard_typeahead();
  platform.console.write("^C\r\n");
  platform.console.restore();
  platform.process.exit(kBreakExitCode);
  std::abort();  // exit does not return
}

void show(Platform& platform, std::string_view text) {
  notice_break(platform);
  platform.console.write(text);
}

void show_line(Platform& platform, std::string_view text) {
  show(platform, text);
  // A bare write: the check made by show serves for the whole line.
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
