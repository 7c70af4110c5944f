#include "platform/win32/win32_code_pages.h"

#include <windows.h>

namespace txt2 {

ErrorNumber Win32CodePages::table(unsigned number, CodePageTable& table, bool& known) {
  CPINFO info;
  known = GetCPInfo(number, &info) && info.MaxCharSize == 1;
  if (!known) return kOk;
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    char in = static_cast<char>(byte);
    wchar_t out[2];
    // Each byte alone; one that stands for no character is refused. The
    // system's tables give a byte that a DOS code page leaves undefined the
    // C1 control of the same value (0x80 is U+0080): no character either.
    int n = MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    bool character = n == 1 && (out[0] < 0xD800 || out[0] >= 0xE000) &&
                     !(byte >= 0x80 && out[0] >= 0x80 && out[0] < 0xA0);
    table[byte] = character ? char32_t{out[0]} : kNoCodePoint;
  }
  return kOk;
}

}  // namespace txt2
