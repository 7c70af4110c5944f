/*
 * Both calls block the caller in sleep_us; a tone above 0 hertz is switched on before that sleep
 * and off after it, so the sleep sets its length.
 */
#include "platform/posix/posix_sound.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/posix/posix_io.h"

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace txt2 {
namespace {

constexpr unsigned long kTimerHz = 1193180;

void sleep_us(std::uint32_t microseconds) {
  struct timespec left;
  left.tv_sec = static_cast<time_t>(microseconds / 1000000);
  // The remainder keeps tv_nsec below one second, as nanosleep requires: 2500000 gives 2 s and
  // 500000000 ns.
  left.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Starts (hertz > 0) or stops (0) the console's own tone where allowed.
void console_tone(int fd, unsigned hertz) {
#ifdef __linux__
  // The request takes a clock divisor, not a frequency: 100 Hz gives 1193180 / 100 = 11931.
  ioctl(fd, KIOCSOUND, hertz > 0 ? kTimerHz / hertz : 0);
#else
  (void)fd;
  (void)hertz;
#endif
}

}  // namespace

void PosixSpeaker::tone(unsigned hertz, std::uint32_t microseconds) {
  if (fd_ < 0) return;
  write_all(fd_, "\a", 1);
  if (hertz > 0) console_tone(fd_, hertz);
  sleep_us(microseconds);
  console_tone(fd_, 0);
}

void PosixSpeaker::silence(std::uint32_t microseconds) {
  if (fd_ < 0) return;
  sleep_us(microseconds);
}

}  // namespace txt2
