// The line conversion with a target's --exact form: no character of a text
// line is lost to the 255-character rule.
#include "lineconv/convert_lines.h"

namespace txt2 {
namespace {

// One text line, read in pieces of at most 255 characters (the first piece
// is the whole line when it is no longer) and handed to the form's writer.
ErrorNumber convert_whole_line(TextInput& input, ExactFile& file, const ExactForm& form,
                               ExactLine& line) {
  for (bool last = false; !last;) {
    std::uint8_t piece[kMaxStringLength];
    std::size_t size = 0;
    if (ErrorNumber e = input.read_piece(kMaxStringLength, piece, size, last); e != kOk) return e;
    std::string_view chunk(reinterpret_cast<const char*>(piece), size);
    if (ErrorNumber e = form.write(file, chunk, last, line); e != kOk) return e;
  }
  return kOk;
}

ErrorNumber write_lines(ExactFile& file, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    if (ErrorNumber e = file.write_line(line); e != kOk) return e;
  }
  return kOk;
}

}  // namespace

// Every line goes through the file's count, the fixed ones too: the run ends
// with 215 at the 32768th line, before it is written, so that the file never
// holds more lines than the report may give.
ErrorNumber convert_lines_exactly(Platform& platform, TextInput& input, TextOutput& output,
                                  const TargetFormat& format, std::string_view output_name) {
  const ExactForm& form = *format.exact_form;
  ExactFile file{output};
  if (ErrorNumber e = write_lines(file, form.header_lines); e != kOk) return e;
  std::int32_t not_shown = 0;
  for (bool end = false; !end;) {
    ExactLine line;
    if (ErrorNumber e = convert_whole_line(input, file, form, line); e != kOk) return e;
    if (!line.exact) ++not_shown;
    if (ErrorNumber e = input.at_end(end); e != kOk) return e;
  }
  if (form.end != nullptr) {
    if (ErrorNumber e = form.end(file); e != kOk) return e;
  }
  if (ErrorNumber e = write_lines(file, form.footer_lines); e != kOk) return e;
  return end_conversion(platform, input, output, format, output_name,
                        {{}, static_cast<std::int16_t>(file.lines), 0, not_shown, kNotShownWith});
}

}  // namespace txt2
