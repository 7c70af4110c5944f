// The speaker and the clock.
#pragma once

#include <cstdint>

namespace txt2 {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone_on(unsigned hertz) = 0;
  virtual void tone_off() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void wait_ms(unsigned milliseconds) = 0;
  virtual void wait_us(std::uint32_t microseconds) = 0;
};

}  // namespace txt2
