// The --exact forms of the C, Pascal and BASIC programs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lineconv/exact_form.h"

namespace txt2 {

// A byte's value in decimal, without leading zeros, put at `out`; gives how
// many digits (1 to 3): the n of Pascal's #n and BASIC's CHR$(n).
inline std::size_t put_decimal(std::uint8_t byte, char* out) {
  std::size_t size = 0;
  if (byte >= 100) out[size++] = static_cast<char>('0' + byte / 100);
  if (byte >= 10) out[size++] = static_cast<char>('0' + byte / 10 % 10);
  out[size++] = static_cast<char>('0' + byte % 10);
  return size;
}

// printf pieces: every character the string or printf would read as its own
// escaped, so that each byte prints as it is; the program returns 0.
extern const ExactForm cpp_exact_form;
// WRITE pieces and a WRITELN: apostrophes doubled, control bytes as #n.
extern const ExactForm pas_exact_form;
// PRINT pieces ending in ';' and a last PRINT: double quotes and control
// bytes as CHR$(n).
extern const ExactForm bas_exact_form;

}  // namespace txt2
