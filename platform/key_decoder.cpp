#include "platform/key_decoder.h"

#include "strings/utf8.h"

namespace txt2 {
namespace {

constexpr int kEsc = 0x1B;

Key key(KeyKind kind) {
  return Key{kind, 0, {}};
}

bool between(int b, int low, int high) {
  return b >= low && b <= high;
}

// Gives a byte that does not belong to the key back, for the next key.
void give_back(KeyBytes& bytes, int b) {
  if (b >= 0) bytes.put_back(b);
}

// A final byte ends an escape sequence; any other byte (or none in time)
// ends it early and belongs to the next key.
void end_sequence(KeyBytes& bytes, int b) {
  if (!between(b, 0x40, 0x7E)) give_back(bytes, b);
}

// After `ESC [`: the Linux console's `[ letter`, or parameter bytes, then
// intermediate bytes, then one final byte.
void skip_csi(KeyBytes& bytes) {
  int b = bytes.next(kEscapeTimeoutMs);
  if (b == '[') return end_sequence(bytes, bytes.next(kEscapeTimeoutMs));
  while (between(b, 0x30, 0x3F)) b = bytes.next(kEscapeTimeoutMs);
  while (between(b, 0x20, 0x2F)) b = bytes.next(kEscapeTimeoutMs);
  end_sequence(bytes, b);
}

// After `ESC O`: digits and ';', then one final byte.
void skip_ss3(KeyBytes& bytes) {
  int b = bytes.next(kEscapeTimeoutMs);
  while (between(b, '0', '9') || b == ';') b = bytes.next(kEscapeTimeoutMs);
  end_sequence(bytes, b);
}

// A character key on a UTF-8 terminal is its lead byte and as many
// continuation bytes as the lead byte announces, whatever character they
// make: the bytes the terminal sent for one character go together, even
// where they are a surrogate or an overlong form that decode_utf8 refuses.
Key character(KeyBytes& bytes, int first, bool utf8) {
  Key k = key(KeyKind::kCharacter);
  k.bytes[k.size++] = static_cast<std::uint8_t>(first);
  const std::size_t length = utf8 ? utf8_length(static_cast<std::uint8_t>(first)) : 1;
  for (std::size_t more = length > 1 ? length - 1 : 0; more > 0; --more) {
    int b = bytes.next(kEscapeTimeoutMs);
    if (b < 0 || !is_utf8_continuation(static_cast<std::uint8_t>(b))) {
      give_back(bytes, b);  // a broken character: what came is the key
      break;
    }
    k.bytes[k.size++] = static_cast<std::uint8_t>(b);
  }
  return k;
}

}  // namespace

int KeyBytes::next(int timeout_ms) {
  if (held_ == kNone) return fetch(timeout_ms);
  int b = held_;
  held_ = kNone;
  return b;
}

Key decode_key(KeyBytes& bytes, const KeyDecoding& how) {
  // After an Enter by CR, an LF already there is the rest of that Enter.
  // It is looked for only now, so that an Enter never reads past itself:
  // the keys typed after the last answer stay for whatever reads next.
  bool after_cr = bytes.after_cr();
  bytes.set_after_cr(false);
  int b = after_cr ? bytes.next(0) : KeyBytes::kNone;
  if (b == '\n') return key(KeyKind::kIgnored);
  if (b == KeyBytes::kNone) b = bytes.next(-1);
  if (b == KeyBytes::kBreak) return key(KeyKind::kBreak);
  if (b < 0) return key(how.terminal ? KeyKind::kBreak : KeyKind::kEnter);
  switch (b) {
    case '\r':
      if (!how.terminal) return key(KeyKind::kIgnored);
      bytes.set_after_cr(true);
      return key(KeyKind::kEnter);
    case '\n':
      return key(KeyKind::kEnter);
    case 0x08:
    case 0x7F:
      return key(KeyKind::kBackspace);
    case kEsc: {
      int next = bytes.next(kEscapeTimeoutMs);
      if (next == KeyBytes::kBreak) return key(KeyKind::kBreak);
      if (next < 0) return key(KeyKind::kEscape);
      if (next == '[') skip_csi(bytes);
      if (next == 'O') skip_ss3(bytes);
      // Any other byte after ESC (Alt and a key) is no character either.
      return key(KeyKind::kIgnored);
    }
    default:
      if (b >= 0x20) return character(bytes, b, how.utf8);
      return key(KeyKind::kIgnored);
  }
}

}  // namespace txt2
