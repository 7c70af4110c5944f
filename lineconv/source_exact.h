// The --exact forms of the C, Pascal and BASIC programs.
#pragma once

#include "lineconv/exact_form.h"

namespace txt2 {

// printf pieces: every character the string or printf would read as its own
// escaped, so that each byte prints as it is; the program returns 0.
extern const ExactForm cpp_exact_form;
// WRITE pieces and a WRITELN: apostrophes doubled, control bytes as #n.
extern const ExactForm pas_exact_form;
// PRINT pieces ending in ';' and a last PRINT: double quotes and control
// bytes as CHR$(n).
extern const ExactForm bas_exact_form;

}  // namespace txt2
