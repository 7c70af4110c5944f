// File names are used whole: one too long for a bounded string is refused
// rather than cut, since a cut name would be another file, unless the system
// takes it whole.
#pragma once

#include <string_view>

#include "platform/error_number.h"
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

// Gives `handle` for `name`: the standard one `standard` gives, which is not
// the file's own (`owns_handle` false: it stays open), or else the one that
// `open(Handle&)` opens, when the name fits (`owns_handle` true). When the
// open fails, neither changes and its error is given.
template <typename Open>
ErrorNumber open_name(FileSystem& files, std::string_view name, Handle (FileSystem::*standard)(),
                      Open open, Handle& handle, bool& owns_handle) {
  if (names_standard_handle(name)) {
    handle = (files.*standard)();
    owns_handle = false;
    return kOk;
  }
  if (!name_fits(files, name)) return kPathNotFound;
  Handle opened;
  if (ErrorNumber e = open(opened); e != kOk) return e;
  handle = opened;
  owns_handle = true;
  return kOk;
}

}  // namespace txt2
