#include "dialogue/runtime_error.h"

#include "dialogue/causes.h"

namespace txt2 {
namespace {

// Where the run stopped, as the segment and offset of the program's exit
// routine; the same for every error.
constexpr unsigned kErrorSegment = 0x0000;
constexpr unsigned kErrorOffset = 0x0000;

// `value` in `base`, with leading zeros up to `width` digits.
void append_digits(TextBuffer& text, unsigned value, unsigned base, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  char digits[32];
  int start = sizeof digits;
  for (; value > 0 || static_cast<int>(sizeof digits) - start < width; value /= base) {
    digits[--start] = kDigits[value % base];
  }
  text.append(std::string_view(digits + start, sizeof digits - start));
}

}  // namespace

TextBuffer runtime_error_line(ErrorNumber error) {
  TextBuffer line;
  line.append("Runtime error ");
  append_digits(line, error, 10, 3);
  line.append(" at ");
  append_digits(line, kErrorSegment, 16, 4);
  line.append(':');
  append_digits(line, kErrorOffset, 16, 4);
  line.append(".\r\n");
  return line;
}

int report_runtime_error(Platform& platform, ErrorNumber error, bool output_is_standard_output,
                         std::string_view cause) {
  // An existing output keeps what it held; a new one, the blocks written.
  platform.files.keep_written_output();
  TextBuffer line = runtime_error_line(error);
  line.append(cause.empty() ? error_cause(error) : cause).append("\r\n");
  if (output_is_standard_output || platform.process.write_standard_output(line) != kOk) {
    platform.process.write_standard_error(line);
  }
  return error;
}

}  // namespace txt2
