// The speaker and the clock on POSIX.
#pragma once

#include "platform/sound.h"

namespace txt2 {

// A tone rings the terminal's bell; on a Linux virtual console that allows
// it, the real tone sounds until it is stopped. Without a terminal: silent.
class PosixSpeaker : public Speaker {
 public:
  explicit PosixSpeaker(int terminal_fd) : fd_(terminal_fd) {}
  void tone_on(unsigned hertz) override;
  void tone_off() override;

 private:
  int fd_;
};

// Waits sleep the whole interval, resumed after a signal.
class PosixClock : public Clock {
 public:
  void wait_ms(unsigned milliseconds) override;
  void wait_us(std::uint32_t microseconds) override;
};

}  // namespace txt2
