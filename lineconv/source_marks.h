// Which text lines the default C, Pascal and BASIC lines show as they are:
// the warning counts the others.
#pragma once

#include <cstdint>
#include <string_view>

namespace txt2 {

// A control byte: 0x00 to 0x1F and 0x7F.
constexpr bool is_control_byte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }
// The one control byte every target shows as it is in the default form.
constexpr std::uint8_t kTab = 0x09;

// C: no double quote, backslash, percent sign, "??" (a trigraph) or control
// byte other than tab.
bool cpp_shows_exactly(std::string_view text);
// Pascal: no apostrophe, no control byte other than tab.
bool pas_shows_exactly(std::string_view text);
// BASIC: no double quote, no control byte other than tab.
bool bas_shows_exactly(std::string_view text);

}  // namespace txt2
