// The speaker on Windows: Beep, which plays a tone for its duration. Without
// a console the speaker is silent and takes no time.
#pragma once

#include "platform/sound.h"

namespace txt2 {

class Win32Speaker : public Speaker {
 public:
  explicit Win32Speaker(bool audible) : audible_(audible) {}
  void tone(unsigned hertz, std::uint32_t microseconds) override;
  void silence(std::uint32_t microseconds) override;

 private:
  bool audible_;
};

}  // namespace txt2
