// The speaker on POSIX.
#pragma once

#include "platform/sound.h"

namespace txt2 {

// A tone rings the terminal's bell; on a Linux virtual console that allows
// it, the real tone sounds for its duration. Tones and silences sleep their
// whole duration, resumed after a signal. Without a terminal (descriptor
// -1) the speaker is silent and takes no time.
class PosixSpeaker : public Speaker {
 public:
  explicit PosixSpeaker(int terminal_fd) : fd_(terminal_fd) {}
  void tone(unsigned hertz, std::uint32_t microseconds) override;
  void silence(std::uint32_t microseconds) override;

 private:
  int fd_;
};

}  // namespace txt2
