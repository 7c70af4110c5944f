// Turns the bytes a terminal sends into the keys of the line editor. Knows
// no system: the bytes come through `KeyBytes`.
#pragma once

#include "platform/console.h"

namespace txt2 {

// Where key bytes come from, with room to put one byte back.
class KeyBytes {
 public:
  static constexpr int kNone = -1;   // none came in time, or the stream has ended
  static constexpr int kBreak = -2;  // a break interrupted the wait

 protected:
  // Never deleted through this interface: whoever makes a KeyBytes keeps it.
  ~KeyBytes() = default;

 public:
  // The next byte, waiting at most `timeout_ms` (negative: without limit).
  int next(int timeout_ms);
  // Gives `byte` back: the next call of `next` returns it.
  void put_back(int byte) { held_ = byte; }
  // Drops a byte given back, and what the last key was.
  void forget() {
    held_ = kNone;
    after_cr_ = false;
  }
  // Whether the last key read was an Enter by CR: the LF of a CR LF pair
  // may still come, and is taken with the next key.
  bool after_cr() const { return after_cr_; }
  void set_after_cr(bool after) { after_cr_ = after; }

 protected:
  virtual int fetch(int timeout_ms) = 0;

 private:
  int held_ = kNone;
  bool after_cr_ = false;
};

// How the bytes are read.
struct KeyDecoding {
  // A terminal: Enter is CR, LF or CR LF arriving together, and a stream
  // that ends is a break. Nothing past an Enter is read with it: the LF of
  // a CR LF pair, when it is there at once as the next key is read, is an
  // ignored key of its own. Otherwise (answers piped in): Enter is LF, CR is
  // ignored, and the end of the stream is Enter.
  bool terminal;
  // The terminal's character set is UTF-8: a character key is one whole
  // UTF-8 character, up to 4 bytes.
  bool utf8;
};

// How long a lone ESC, or an incomplete character, waits for its next byte.
constexpr int kEscapeTimeoutMs = 50;

// Reads one key. Escape sequences (CSI, the Linux console's ESC [ [ and a
// letter, SS3) are read whole and give one ignored key.
Key decode_key(KeyBytes& bytes, const KeyDecoding& how);

}  // namespace txt2
