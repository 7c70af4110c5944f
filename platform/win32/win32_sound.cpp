#include "platform/win32/win32_sound.h"

#include <windows.h>

namespace txt2 {
namespace {

// Sleeps until `ms` milliseconds have passed since `start`.
void sleep_until(ULONGLONG start, ULONGLONG ms) {
  for (ULONGLONG now = GetTickCount64(); now - start < ms; now = GetTickCount64()) {
    Sleep(static_cast<DWORD>(ms - (now - start)));
  }
}

// Beep's range of frequencies.
constexpr unsigned kLowestHz = 37;
constexpr unsigned kHighestHz = 32767;

}  // namespace

void Win32Speaker::tone(unsigned hertz, std::uint32_t microseconds) {
  if (!audible_) return;
  ULONGLONG start = GetTickCount64();
  DWORD ms = microseconds / 1000;
  if (hertz >= kLowestHz && hertz <= kHighestHz) Beep(hertz, ms);
  // A system that cannot sound the tone returns at once: the tone still
  // lasts its time.
  sleep_until(start, ms);
}

void Win32Speaker::silence(std::uint32_t microseconds) {
  if (!audible_) return;
  sleep_until(GetTickCount64(), microseconds / 1000);
}

}  // namespace txt2
