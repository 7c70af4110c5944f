#include "platform/win32/win32_keys.h"

#include <algorithm>
#include <string>

#include "platform/win32/win32_text.h"

namespace txt2 {

bool is_keystroke(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

bool take_key_event(const KEY_EVENT_RECORD& event, KeyEvents& into) {
  std::string bytes;  // a character key's UTF-8 bytes
  KeyKind kind = KeyKind::kCharacter;
  wchar_t c = event.uChar.UnicodeChar;
  if (event.wVirtualKeyCode == VK_RETURN || c == L'\r' || c == L'\n') {
    kind = KeyKind::kEnter;
  } else if (event.wVirtualKeyCode == VK_BACK || c == 0x08 || c == 0x7F) {
    kind = KeyKind::kBackspace;
  } else if (event.wVirtualKeyCode == VK_ESCAPE || c == 0x1B) {
    kind = KeyKind::kEscape;
  } else if (c == 0x03) {  // Ctrl-C as a key, where the console does not process it
    return false;
  } else if (c < 0x20) {
    kind = KeyKind::kIgnored;  // arrows and function keys have no character
  } else if (c >= 0xD800 && c < 0xDC00) {
    into.high_surrogate = c;  // the character's second half follows
    return true;
  } else if (c >= 0xDC00 && c < 0xE000) {
    if (into.high_surrogate == 0) return true;  // a second half alone
    wchar_t pair[2] = {into.high_surrogate, c};
    bytes = utf8_from_wide(std::wstring_view(pair, 2));
  } else {
    bytes = utf8_from_wide(std::wstring_view(&c, 1));
  }
  into.high_surrogate = 0;
  Key key{kind, 0, {}};
  if (kind == KeyKind::kCharacter) {
    // One UTF-16 unit or pair is at most four UTF-8 bytes, all a key holds.
    while (key.size < bytes.size() && key.size < sizeof key.bytes) {
      key.bytes[key.size] = static_cast<std::uint8_t>(bytes[key.size]);
      ++key.size;
    }
  }
  into.keys.insert(into.keys.end(), std::max<WORD>(event.wRepeatCount, 1), key);
  return true;
}

WORD with_foreground(WORD attribute, int color) {
  constexpr WORD kForeground = 0x000F;
  return static_cast<WORD>((attribute & ~kForeground) | (color & kForeground));
}

}  // namespace txt2
