#include "frontend/runtime_error.h"

#include <cstdio>

namespace txt2 {
namespace {

// Where the run stopped, as the segment and offset of the program's exit
// routine; the same for every error.
constexpr unsigned kErrorSegment = 0x0000;
constexpr unsigned kErrorOffset = 0x0000;

}  // namespace

std::string runtime_error_line(ErrorNumber error) {
  char text[48];
  int n = std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\r\n",
                        static_cast<unsigned>(error), kErrorSegment, kErrorOffset);
  return std::string(text, static_cast<std::size_t>(n));
}

int report_runtime_error(Platform& platform, ErrorNumber error) {
  platform.process.write_standard_output(runtime_error_line(error));
  return error;
}

}  // namespace txt2
