// The run-time error report that ends a run after a failed file operation
// or a count overflow.
#pragma once

#include "strings/text_buffer.h"
#include "platform/platform.h"

namespace txt2 {

// "Runtime error NNN at XXXX:XXXX." and CR LF.
TextBuffer runtime_error_line(ErrorNumber error);

// Writes the line to the standard output, or to the standard error when the
// standard output does not take it or holds the run's converted output,
// which the line must not end up in; gives the exit code.
int report_runtime_error(Platform& platform, ErrorNumber error,
                         bool output_is_standard_output = false);

}  // namespace txt2
