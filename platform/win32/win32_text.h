// Text between the UTF-8 that the programs carry (names, typed characters)
// and the UTF-16 of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace txt2 {

// Bytes that are no UTF-8 become U+FFFD.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// How many bytes at the end of `text` begin a UTF-8 character that the
// next bytes complete (0 to 3).
std::size_t unfinished_utf8(std::string_view text);

// The text with Windows' line ends: each LF that no CR comes before becomes
// CR LF.
std::string with_crlf(std::string_view text);

}  // namespace txt2
