/*
 * Each conversion calls the Windows API twice, first with no buffer to learn the size, then to
 * fill a string of exactly that size. The other two functions work on bytes alone: one looks back
 * from the end for a cut-off character, the other copies forward and adds missing CRs.
 */
#include "platform/win32/win32_text.h"

#include <windows.h>

#include "strings/utf8.h"

namespace txt2 {

std::wstring wide_from_utf8(std::string_view text) {
  // The API fails on a length of zero, so empty text never reaches it.
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::size_t unfinished_utf8(std::string_view text) {
  // A character has at most four bytes: its first byte is among the last
  // three when the next bytes may complete it.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(text.data() + text.size() - back);
    if (is_utf8_continuation(*at)) continue;
    char32_t code_point = 0;
    std::size_t length = 0;
    // For E2 82, back 1 meets a continuation byte; back 2 decodes as cut off and gives 2.
    return decode_utf8(at, back, code_point, length) == Utf8Decoded::kCutOff ? back : 0;
  }
  return 0;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR is looked for in the input, so one added here is never mistaken for it.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace txt2
