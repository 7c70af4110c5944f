// The run-time error report that ends a run after a failed file operation
// or a count overflow.
#pragma once

#include <string_view>

#include "strings/text_buffer.h"
#include "platform/platform.h"

namespace txt2 {

// "Runtime error NNN at XXXX:XXXX." and CR LF.
TextBuffer runtime_error_line(ErrorNumber error);

// Writes the line, and under it the error in words (`cause`, or else the
// error number's own words) and CR LF, to the standard output, or to the
// standard error when the standard output does not take them or holds the
// run's converted output, which they must not end up in; gives the exit code.
int report_runtime_error(Platform& platform, ErrorNumber error,
                         bool output_is_standard_output = false, std::string_view cause = {});

}  // namespace txt2
