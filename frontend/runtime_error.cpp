#include "frontend/runtime_error.h"

namespace txt2 {
namespace {

// Where the run stopped, as the segment and offset of the program's exit
// routine; the same for every error.
constexpr unsigned kErrorSegment = 0x0000;
constexpr unsigned kErrorOffset = 0x0000;

// `value` in `base`, with leading zeros up to `width` digits.
std::string digits(unsigned value, unsigned base, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (; value > 0 || static_cast<int>(text.size()) < width; value /= base) {
    text.insert(text.begin(), kDigits[value % base]);
  }
  return text;
}

}  // namespace

std::string runtime_error_line(ErrorNumber error) {
  return "Runtime error " + digits(error, 10, 3) + " at " + digits(kErrorSegment, 16, 4) + ":" +
         digits(kErrorOffset, 16, 4) + ".\r\n";
}

int report_runtime_error(Platform& platform, ErrorNumber error) {
  const std::string line = runtime_error_line(error);
  if (platform.process.write_standard_output(line) != kOk) {
    platform.process.write_standard_error(line);
  }
  return error;
}

}  // namespace txt2
