/*
 * Sounds tones through the terminal's descriptor and sleeps for the clock; both carry on when a
 * signal interrupts them.
 */
#include "platform/posix_sound.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace txt2 {
namespace {

constexpr unsigned long kTimerHz = 1193180;

void sleep_us(std::uint64_t microseconds) {
  struct timespec left;
  left.tv_sec = static_cast<time_t>(microseconds / 1000000);
  left.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
  // nanosleep stores the unslept rest in `left`, so a retry sleeps only what remains.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

void PosixSpeaker::tone_on(unsigned hertz) {
  if (fd_ < 0) return;
  char bell = '\a';
  while (::write(fd_, &bell, 1) < 0 && errno == EINTR) {
  }
#ifdef __linux__
  // The ioctl takes a period in timer ticks, not a frequency: 440 Hz gives 1193180 / 440 = 2711.
  // Zero hertz must not reach the division.
  if (hertz > 0) ioctl(fd_, KIOCSOUND, kTimerHz / hertz);
#else
  (void)hertz;
#endif
}

void PosixSpeaker::tone_off() {
  if (fd_ < 0) return;
#ifdef __linux__
  ioctl(fd_, KIOCSOUND, 0);
#endif
}

// Widened before multiplying: above 4294967 ms the product no longer fits 32 bits.
void PosixClock::wait_ms(unsigned milliseconds) { sleep_us(std::uint64_t{milliseconds} * 1000); }

void PosixClock::wait_us(std::uint32_t microseconds) { sleep_us(microseconds); }

}  // namespace txt2
