// The code pages of DOS that --codepage accepts: one list for every system,
// so that a command line is accepted or refused alike on each.
#pragma once

#include <span>

namespace txt2 {

// Each is a single-byte DOS code page that both the C library's iconv and
// Windows carry (Windows' other numbers, such as 1 to 3 for "the current
// OEM, Mac or thread code page", 1250 or 28592, are no DOS code pages).
std::span<const unsigned> dos_code_pages();

bool is_dos_code_page(unsigned number);

}  // namespace txt2
