#include "dialogue/line_editor.h"

#include "dialogue/screen.h"

namespace txt2 {
namespace {

// Steps back, blanks the column and steps back again: one column for a character, however many
// bytes it has.
constexpr char kRubOut[] = "\b \b";

// A C1 control (U+0080 to U+009F on a UTF-8 screen, and there a lone byte
// 0x80 to 0x9F that begins no character; the bytes 0x80 to 0x9F on any
// other), which echoed as it is would drive the terminal: it is kept in
// the answer, as a name may hold it, and echoed as '?', as a name is shown.
bool is_c1_control(const Key& key, bool utf8) {
  if (key.size == 1) return key.bytes[0] >= 0x80 && key.bytes[0] <= 0x9F;
  return utf8 && key.size == 2 && key.bytes[0] == 0xC2 && key.bytes[1] <= 0x9F;
}

}  // namespace

std::size_t edit_line(Platform& platform, std::uint8_t* line) {
  std::size_t length = 0;
  // How many bytes each character of the line has, to remove it whole.
  std::uint8_t sizes[kMaxAnswerLength];
  std::size_t characters = 0;
  const bool utf8 = platform.console.shows_utf8();
  platform.console.begin_answer();
  for (;;) {
    Key key = platform.console.read_key();
    switch (key.kind) {
      case KeyKind::kBreak:
        end_by_break(platform);
      case KeyKind::kCharacter:
        // A character whose bytes do not all fit is left out whole.
        if (key.size > 0 && length + key.size <= kMaxAnswerLength) {
          for (std::uint8_t i = 0; i < key.size; ++i) line[length++] = key.bytes[i];
          sizes[characters++] = key.size;
          show_after_break_check(
              platform, is_c1_control(key, utf8)
                            ? std::string_view("?")
                            : std::string_view(reinterpret_cast<const char*>(key.bytes), key.size));
        }
        break;
      case KeyKind::kBackspace:
        if (characters > 0) {
          length -= sizes[--characters];
          show_after_break_check(platform, kRubOut);
        }
        break;
      case KeyKind::kEscape:
        for (; characters > 0; --characters) show_after_break_check(platform, kRubOut);
        length = 0;
        break;
      case KeyKind::kEnter:
        show_after_break_check(platform, "\r\n");
        platform.console.end_answer();
        line[length++] = 0x0D;
        line[length++] = 0x0A;
        return length;
      case KeyKind::kIgnored:
        break;
    }
  }
}

TextInput console_input(Platform& platform) {
  TextInput input;
  // Only the address is kept, so the platform must outlive the input.
  input.platform = &platform;
  input.source = TextInput::Source::kKeyboard;
  input.edit_line = edit_line;
  input.is_open = true;
  return input;
}

}  // namespace txt2
