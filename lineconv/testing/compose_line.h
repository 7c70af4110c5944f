// For the tests: a target's default output line for one text line, whole.
#pragma once

#include <string_view>

#include "strings/bounded_string.h"

namespace txt2 {

struct TargetFormat;

// The output line for one text line: the empty-line form, or prefix, text
// and suffix joined and cut to 255 characters.
BoundedString compose_line(const TargetFormat& format, std::string_view text_line);

}  // namespace txt2
