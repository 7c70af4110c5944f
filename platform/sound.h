// The speaker, which times what it plays: a tone or a silence returns when
// its duration has passed. A speaker that nobody can hear (no terminal)
// plays nothing and returns at once, so that no run waits on a sound.
#pragma once

#include <cstdint>

namespace txt2 {

class Speaker {
 protected:
  // Never deleted through this interface: whoever makes a Speaker keeps it.
  ~Speaker() = default;

 public:
  // One tone of `hertz` for `microseconds`; it is off again on return.
  virtual void tone(unsigned hertz, std::uint32_t microseconds) = 0;
  // Silence for `microseconds`.
  virtual void silence(std::uint32_t microseconds) = 0;
};

}  // namespace txt2
