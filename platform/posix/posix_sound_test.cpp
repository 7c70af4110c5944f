#include "platform/posix/posix_sound.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace txt2 {
namespace {

// Everything written to `fd` so far, once the writing end has closed.
std::string drain(int fd) {
  std::string got;
  char buffer[64];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  return got;
}

TEST(PosixSpeaker, EachToneRingsTheBellOnceAndASilenceWritesNothing) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    PosixSpeaker speaker(ends[1]);
    speaker.tone(100, 1000);
    speaker.silence(1000);
    speaker.tone(60, 1000);
    speaker.tone(0, 0);
  }
  ::close(ends[1]);
  EXPECT_EQ(drain(ends[0]), "\a\a\a");
  ::close(ends[0]);
}

TEST(PosixSpeaker, AtATerminalThatHasNoToneOfItsOwnTheBellStillRings) {
  // A pseudo-terminal refuses the console's tone; the bell reaches it.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  PosixSpeaker(slave).tone(100, 1000);
  char got = 0;
  EXPECT_EQ(::read(master, &got, 1), 1);
  EXPECT_EQ(got, '\a');
  ::close(slave);
  ::close(master);
}

// Without a terminal the speaker is silent, and an hour-long tone or
// silence returns at once instead of holding up the run (the test would
// never end otherwise).
TEST(PosixSpeaker, WithoutATerminalNothingWaits) {
  PosixSpeaker silent(-1);
  silent.tone(60, 0xFFFFFFFF);
  silent.silence(0xFFFFFFFF);
}

}  // namespace
}  // namespace txt2
