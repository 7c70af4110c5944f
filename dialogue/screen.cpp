/*
 * Puts text on the screen and ends the run when a break is pending. Output, clearing and colour
 * changes first look for a break, so a Ctrl-C takes effect at the next of them; end_by_break
 * settles the output file and then ends the process. Names are made fit to show by shown_name,
 * which replaces control characters with question marks.
 */
#include "dialogue/screen.h"

#include <cstring>

#include "platform/break_ending.h"
#include "strings/bounded_string.h"

namespace txt2 {
namespace {

void notice_break(Platform& platform) {
  if (platform.console.break_pending()) end_by_break(platform);
}

}  // namespace

void end_by_break(Platform& platform) {
  // An existing output keeps what it held; a new one, the blocks written.
  platform.files.keep_written_output();
  // Ends the process, so the output file has to be settled before this call.
  end_run_by_break(platform.console, platform.process);
}

namespace {

// The length of the UTF-8 character that `bytes` begins with, 0 when they
// begin none.
std::size_t utf8_character(std::string_view bytes) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  // No UTF-8 character begins with 0x80 to 0xC1 or with a byte above 0xF4.
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

TextBuffer shown_name(std::string_view name, bool utf8) {
  TextBuffer shown;
  std::size_t kept = 0;  // the bytes before this one are in `shown`
  // Copies the bytes kept so far, then one "?" for the `size` bytes at `at`: for "a", 0x07, "b" it
  // adds "a?" and sets kept to 2, and the last append adds "b".
  auto as_question_mark = [&](std::size_t at, std::size_t size) {
    shown.append(std::string_view(name.data() + kept, at - kept)).append('?');
    kept = at + size;
  };
  for (std::size_t at = 0; at < name.size();) {
    auto byte = static_cast<unsigned char>(name[at]);
    std::size_t size = 1;
    if (byte < 0x20 || byte == 0x7F) {
      as_question_mark(at, 1);
    } else if (byte >= 0x80 && !utf8) {
      if (byte <= 0x9F) as_question_mark(at, 1);
    } else if (byte >= 0x80) {
      size = utf8_character(std::string_view(name.data() + at, name.size() - at));
      if (size == 0) {
        size = 1;
        // A byte that begins no character counts alone, and the search goes on at the next one.
        if (byte <= 0x9F) as_question_mark(at, 1);
      } else if (byte == 0xC2 && static_cast<unsigned char>(name[at + 1]) <= 0x9F) {
        // 0xC2 with 0x80 to 0x9F is a control character of two bytes, shown as a single "?".
        as_question_mark(at, 2);
      }
    }
    at += size;
  }
  shown.append(std::string_view(name.data() + kept, name.size() - kept));
  return shown;
}

TextBuffer shown_name(Platform& platform, std::string_view name) {
  bool high = false;
  for (char c : name) high = high || static_cast<unsigned char>(c) >= 0x80;
  // The console is asked only when the name has a byte above 0x7F; plain ASCII reads the same
  // either way.
  return shown_name(name, high && platform.console.shows_utf8());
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
  // A longer text takes two writes, with the break check only before the first, so a break cannot
  // part the text from its line end.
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
