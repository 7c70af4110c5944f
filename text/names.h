// File names are used whole: one too long for a bounded string is refused
// rather than cut, since a cut name would be another file.
#pragma once

#include <string_view>

#include "strings/bounded_string.h"

namespace txt2 {

// An empty name and "-" stand for the standard input or output ("./-" names
// a file called "-").
inline bool names_standard_handle(std::string_view name) { return name.empty() || name == "-"; }

inline bool name_fits(std::string_view name) { return name.size() <= kMaxStringLength; }

}  // namespace txt2
