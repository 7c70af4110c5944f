#include "platform/posix/posix_sound.h"

#include <gtest/gtest.h>

namespace txt2 {
namespace {

// Without a terminal the speaker is silent, and an hour-long tone or
// silence returns at once instead of holding up the run.
TEST(PosixSpeaker, WithoutATerminalTakesNoTime) {
  PosixSpeaker silent(-1);
  silent.tone(60, 0xFFFFFFFF);
  silent.silence(0xFFFFFFFF);
  SUCCEED();
}

}  // namespace
}  // namespace txt2
