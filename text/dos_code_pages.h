// The code pages of DOS that --codepage accepts, with their tables: one list
// for every system, and tables built into the programs, so that a command
// line is accepted or refused alike on each and a listed page always
// converts, whatever conversion modules the system has.
#pragma once

#include <array>
#include <span>

namespace txt2 {

// One code page: the character of each byte 0x80 to 0xFF as a Unicode code
// point, 0 for a byte that stands for no character. Bytes 0x00 to 0x7F are
// ASCII in every DOS code page.
struct DosCodePageTable {
  unsigned number;
  std::array<char16_t, 128> high;
};

// In ascending order: the single-byte DOS code pages the C library's iconv
// carries (437, 852, 866, ...) and Mazovia (667, and FreeDOS's 790), which
// no system library has. Windows' other numbers (such as 1 to 3 for "the
// current OEM, Mac or thread code page", 1250 or 28592) are no DOS code
// pages.
std::span<const unsigned> dos_code_pages();

bool is_dos_code_page(unsigned number);

// The table of a listed code page; null for any other number.
const DosCodePageTable* dos_code_page_table(unsigned number);

}  // namespace txt2
