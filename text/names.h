// File names are used whole: one too long for a bounded string is refused
// rather than cut, since a cut name would be another file, unless the system
// takes it whole.
#pragma once

#include <string_view>

#include "platform/files.h"
#include "strings/bounded_string.h"

namespace txt2 {

// An empty name and "-" stand for the standard input or output ("./-" names
// a file called "-").
inline bool names_standard_handle(std::string_view name) {
  return name.empty() || name == "-";
}

// Whether the name is one to give the system: any name where the system
// takes long names (Windows), else one that a bounded string holds.
inline bool name_fits(const FileSystem& files, std::string_view name) {
  return files.takes_long_names() || name.size() <= kMaxStringLength;
}

}  // namespace txt2
