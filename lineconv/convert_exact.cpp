// The line conversion with a target's --exact form: no character of a text
// line is lost to the 255-character rule.
#include <limits>

#include "dialogue/screen.h"
#include "lineconv/convert_lines.h"

namespace txt2 {
namespace {

constexpr std::int32_t kMaxCount = std::numeric_limits<std::int16_t>::max();

ErrorNumber write_fixed_lines(TextOutput& output, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    if (ErrorNumber e = output.write_line(line); e != kOk) return e;
  }
  return kOk;
}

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
    if (lines > kMaxCount) return kArithmeticOverflow;
    if (!line.exact) ++not_shown;
    if (ErrorNumber e = input.at_end(end); e != kOk) return e;
  }
  if (ErrorNumber e = write_fixed_lines(output, form.footer_lines); e != kOk) return e;
  if (ErrorNumber e = input.close(); e != kOk) return e;
  if (ErrorNumber e = output.close(); e != kOk) return e;
  int fixed = static_cast<int>(form.header_lines.size() + form.footer_lines.size());
  if (ErrorNumber e = show_report(platform, output_name, static_cast<std::int16_t>(lines), fixed);
      e != kOk) {
    return e;
  }
  if (not_shown > 0) {
    show_line(platform, lines_warning(format.identity.label, kNotShownWith, not_shown));
  }
  return kOk;
}

}  // namespace txt2
