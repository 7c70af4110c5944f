#include "platform/key_decoder.h"

namespace txt2 {
namespace {

constexpr int kEsc = 0x1B;

Key key(KeyKind kind, int character = 0) {
  return Key{kind, static_cast<std::uint8_t>(character)};
}

// Consumes the rest of `ESC [ parameters final` or `ESC O byte`, after
// its introducer.
void skip_sequence(KeyBytes& bytes, int introducer) {
  if (introducer == 'O') {
    bytes.next(kEscapeTimeoutMs);
    return;
  }
  for (;;) {
    int b = bytes.next(kEscapeTimeoutMs);
    if (b < 0 || (b >= 0x40 && b <= 0x7E)) return;
  }
}

}  // namespace

Key decode_key(KeyBytes& bytes) {
  int b = bytes.next(-1);
  if (b == -2) return key(KeyKind::kBreak);
  if (b < 0) return key(KeyKind::kEnter);
  switch (b) {
    case '\n': return key(KeyKind::kEnter);
    case 0x08:
    case 0x7F: return key(KeyKind::kBackspace);
    case kEsc: {
      int next = bytes.next(kEscapeTimeoutMs);
      if (next == -2) return key(KeyKind::kBreak);
      if (next < 0) return key(KeyKind::kEscape);
      if (next == '[' || next == 'O') {
        skip_sequence(bytes, next);
        return key(KeyKind::kIgnored);
      }
      // ESC followed by another key (Alt+key): neither is a character.
      return key(KeyKind::kIgnored);
    }
    default:
      if (b >= 0x20) return key(KeyKind::kCharacter, b);
      return key(KeyKind::kIgnored);
  }
}

}  // namespace txt2
