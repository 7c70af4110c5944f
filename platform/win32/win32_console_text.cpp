#include "platform/win32/win32_console_text.h"

#include <algorithm>

#include "platform/win32/win32_break.h"
#include "platform/win32/win32_error_map.h"
#include "platform/win32/win32_text.h"

namespace txt2 {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool is_high_surrogate(wchar_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
bool is_low_surrogate(wchar_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

}  // namespace

void take_console_units(ConsoleText& text, std::wstring_view units) {
  std::wstring whole;
  whole.reserve(units.size() + 1);
  if (text.high_surrogate != 0) {
    if (units.empty()) return;
    whole += is_low_surrogate(units.front()) ? text.high_surrogate : kReplacement;
    text.high_surrogate = 0;
  }
  whole += units;
  // A first half at the very end waits for the next read.
  if (!whole.empty() && is_high_surrogate(whole.back())) {
    text.high_surrogate = whole.back();
    whole.pop_back();
  }
  // Halves alone are made U+FFFD here, whatever the system's conversion does.
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (is_high_surrogate(whole[i]) && i + 1 < whole.size() && is_low_surrogate(whole[i + 1])) {
      ++i;
    } else if (is_high_surrogate(whole[i]) || is_low_surrogate(whole[i])) {
      whole[i] = kReplacement;
    }
  }
  text.pending += utf8_from_wide(whole);
}

std::size_t hand_on(ConsoleText& text, std::uint8_t* buffer, std::size_t size) {
  std::size_t n = std::min(size, text.pending.size());
  std::copy_n(text.pending.begin(), n, buffer);
  text.pending.erase(0, n);
  return n;
}

ErrorNumber read_console_text(HANDLE console, ConsoleText& text, std::uint8_t* buffer,
                              std::size_t size, std::size_t& got) {
  got = 0;
  // Each read takes at most a line the console has finished; one UTF-16
  // unit gives at most three bytes, which wait in `pending` for the next
  // call when they do not fit.
  while (text.pending.empty()) {
    wchar_t units[128];
    DWORD n = 0;
    if (!ReadConsoleW(console, units, static_cast<DWORD>(sizeof units / sizeof units[0]), &n,
                      nullptr)) {
      DWORD e = GetLastError();
      if (break_requested()) return kBreakInterrupted;
      return dos_error_from_win32(e);
    }
    // A console read that Ctrl-C ends gives no character.
    if (break_requested()) return kBreakInterrupted;
    if (n == 0) {
      if (text.high_surrogate == 0) return kOk;
      text.high_surrogate = 0;  // a first half at the end of the input
      text.pending = utf8_from_wide(std::wstring_view(&kReplacement, 1));
      break;
    }
    take_console_units(text, std::wstring_view(units, n));
  }
  got = hand_on(text, buffer, size);
  return kOk;
}

}  // namespace txt2
