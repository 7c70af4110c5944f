// The line conversion with a target's --exact form: no character of a text
// line is lost to the 255-character rule.
#include "lineconv/convert_lines.h"

namespace txt2 {
namespace {

// One text line, read in pieces of at most 255 characters (the first piece
// is the whole line when it is no longer) and handed to the form's writer.
ErrorNumber convert_whole_line(TextInput& input, TextOutput& output, const ExactForm& form,
                               ExactLine& line) {
  for (bool last = false; !last;) {
    BoundedString piece;
    if (ErrorNumber e = input.read_text(kMaxStringLength, piece); e != kOk) return e;
    if (ErrorNumber e = input.at_line_end(last); e != kOk) return e;
    if (last) {
      // Nothing of the line is left but its end, which this consumes.
      BoundedString end;
      if (ErrorNumber e = input.read_line(end); e != kOk) return e;
    }
    if (ErrorNumber e = form.write(output, piece, last, line); e != kOk) return e;
  }
  return kOk;
}

}  // namespace

ErrorNumber convert_lines_exactly(Platform& platform, TextInput& input, TextOutput& output,
                                  const TargetFormat& format, std::string_view output_name) {
  const ExactForm& form = *format.exact_form;
  if (ErrorNumber e = write_fixed_lines(output, form.header_lines); e != kOk) return e;
  std::int32_t lines = 0;
  std::int32_t not_shown = 0;
  for (bool end = false; !end;) {
    ExactLine line;
    if (ErrorNumber e = convert_whole_line(input, output, form, line); e != kOk) return e;
    lines += line.lines;
    if (lines > kMaxLineCount) return kArithmeticOverflow;
    if (!line.exact) ++not_shown;
    if (ErrorNumber e = input.at_end(end); e != kOk) return e;
  }
  const int fixed = static_cast<int>(form.header_lines.size() + form.footer_lines.size());
  return end_conversion(platform, input, output, format, output_name,
                        {form.footer_lines, static_cast<std::int16_t>(lines), fixed, not_shown,
                         kNotShownWith});
}

}  // namespace txt2
