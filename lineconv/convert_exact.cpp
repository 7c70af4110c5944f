// The line conversion with a target's --exact form: no character of a text
// line is lost to the 255-character rule.
#include "lineconv/convert_lines.h"

#include "lineconv/target_format.h"
#include "strings/bounded_string.h"
#include "text/text_input.h"
#include "text/text_output.h"

namespace txt2 {
namespace {

// One text line, read in pieces of at most 255 characters (the first piece
// is the whole line when it is no longer) and handed to the form's writer.
ErrorNumber convert_whole_line(TextInput& input, ExactFile& file, const ExactForm& form,
                               ExactLine& line) {
  for (bool last = false; !last;) {
    std::uint8_t piece[kMaxStringLength + kCopySlack];
    std::size_t size = 0;
    if (ErrorNumber e = input.read_piece(kMaxStringLength, piece, size, last); e != kOk) return e;
    std::string_view chunk(reinterpret_cast<const char*>(piece), size);
    if (ErrorNumber e = form.write(file, chunk, last, line); e != kOk) return e;
  }
  return kOk;
}

}  // namespace

// Every line goes through the file's count, the fixed ones too: the run ends
// with 215 at the 32768th line, before it is written, so that the file never
// holds more lines than the report may give.
ErrorNumber convert_lines_exactly(Platform& platform, TextInput& input, TextOutput& output,
                                  const TargetFormat& format, std::string_view output_name,
                                  BoundedString* cause) {
  const ExactForm& form = *format.exact_form;
  ExactFile file{output};
  file.single_byte = input.decoder != nullptr;
  // The text line being written, counted from 1, for the words of a 215.
  std::int32_t text_line = 1;
  auto failed = [&](ErrorNumber e) {
    return e == kArithmeticOverflow ? too_many_lines(format, true, text_line, false, cause) : e;
  };
  if (ErrorNumber e = write_lines(file, form.header_lines); e != kOk) return failed(e);
  std::int32_t not_shown = 0;
  for (bool end = false; !end; ++text_line) {
    ExactLine line;
    if (ErrorNumber e = convert_whole_line(input, file, form, line); e != kOk) return failed(e);
    if (!line.exact) ++not_shown;
    if (ErrorNumber e = input.at_end(end); e != kOk) return e;
  }
  --text_line;  // the last one: what follows it is the file's end
  if (form.end != nullptr) {
    if (ErrorNumber e = form.end(file); e != kOk) return failed(e);
  }
  if (ErrorNumber e = write_lines(file, form.footer_lines); e != kOk) return failed(e);
  return end_conversion(platform, input, output, format, output_name,
                        {{}, static_cast<std::int16_t>(file.lines), 0, not_shown, kNotShownWith});
}

}  // namespace txt2
