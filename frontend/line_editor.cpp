/*
 * Reads one line from the keyboard, echoing and editing it as the keys arrive, and leaves it in
 * the caller's buffer ended by CR LF, as a line of a text file would be.
 */
#include "frontend/line_editor.h"

#include "frontend/screen.h"

namespace txt2 {
namespace {

constexpr char kRubOut[] = "\b \b";

}  // namespace

// The buffer must hold kMaxAnswerLength + 2 bytes: the limit stops characters only, and CR LF is
// added after them. The returned length counts those two, so it is at least 2.
std::size_t edit_line(Platform& platform, std::uint8_t* line) {
  std::size_t length = 0;
  platform.console.begin_answer();
  for (;;) {
    Key key = platform.console.read_key();
    switch (key.kind) {
      case KeyKind::kBreak:
        // No break statement is needed: end_by_break does not return.
        end_by_break(platform);
      case KeyKind::kCharacter:
        if (length < kMaxAnswerLength) {
          line[length++] = key.character;
          char echo = static_cast<char>(key.character);
          show(platform, std::string_view(&echo, 1));
        }
        break;
      case KeyKind::kBackspace:
        if (length > 0) {
          --length;
          show(platform, kRubOut);
        }
        break;
      case KeyKind::kEscape:
        for (; length > 0; --length) show(platform, kRubOut);
        break;
      case KeyKind::kEnter:
        show(platform, "\r\n");
        platform.console.end_answer();
        line[length++] = 0x0D;
        line[length++] = 0x0A;
        return length;
      case KeyKind::kIgnored:
        break;
    }
  }
}

}  // namespace txt2
