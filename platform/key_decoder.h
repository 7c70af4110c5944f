// Turns the bytes a terminal sends into the keys of the line editor.
#pragma once

#include "platform/console.h"

namespace txt2 {

// Where key bytes come from.
class KeyBytes {
 public:
  virtual ~KeyBytes() = default;
  // The next byte, waiting at most `timeout_ms` (negative: without limit).
  // -1 when none came in time or the stream has ended, -2 when a break
  // interrupted the wait.
  virtual int next(int timeout_ms) = 0;
};

// How long a lone ESC waits for the rest of an escape sequence.
constexpr int kEscapeTimeoutMs = 50;

// Reads one key. The end of the stream is Enter.
Key decode_key(KeyBytes& bytes);

}  // namespace txt2
