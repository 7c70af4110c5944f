#include "lineconv/convert_lines.h"

#include <limits>

namespace txt2 {
namespace {

constexpr int kMaxCount = std::numeric_limits<std::int16_t>::max();

ErrorNumber write_fixed_lines(TextOutput& output, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    if (ErrorNumber e = output.write_line(line); e != kOk) return e;
  }
  return kOk;
}

}  // namespace

ComposedLine compose_pieces(const TargetFormat& format, std::string_view text_line) {
  ComposedLine line;
  std::size_t room = kMaxStringLength;
  auto add = [&](std::string_view piece) {
    piece = piece.substr(0, room);
    room -= piece.size();
    line.pieces[line.count++] = piece;
  };
  if (text_line.empty() && format.empty_line_form) {
    add(*format.empty_line_form);
  } else {
    add(format.line_prefix);
    add(text_line);
    add(format.line_suffix);
  }
  return line;
}

BoundedString compose_line(const TargetFormat& format, std::string_view text_line) {
  BoundedString line;
  ComposedLine pieces = compose_pieces(format, text_line);
  for (std::string_view piece : pieces.view()) line.append(piece);
  return line;
}

ErrorNumber convert_lines(Platform& platform, TextInput& input, TextOutput& output,
                          const TargetFormat& format, std::string_view output_name) {
  if (ErrorNumber e = write_fixed_lines(output, format.header_lines); e != kOk) return e;
  std::int16_t line_count = 0;
  for (bool end = false; !end;) {
    BoundedString line;
    if (ErrorNumber e = input.read_line(line); e != kOk) return e;
    if (ErrorNumber e = output.write_line(compose_pieces(format, line).view()); e != kOk) {
      return e;
    }
    if (line_count == kMaxCount) return kArithmeticOverflow;
    ++line_count;
    if (ErrorNumber e = input.at_end(end); e != kOk) return e;
  }
  if (ErrorNumber e = write_fixed_lines(output, format.footer_lines); e != kOk) return e;
  if (ErrorNumber e = input.close(); e != kOk) return e;
  if (ErrorNumber e = output.close(); e != kOk) return e;
  return show_report(platform, output_name, line_count, fixed_lines(format));
}

ErrorNumber show_report(Platform& platform, std::string_view output_name,
                        std::int16_t line_count, int fixed_lines) {
  BoundedString count_line = BoundedString::join({kReportCount, shown_name(output_name), " : "});
  int lines = line_count + fixed_lines;
  if (lines > kMaxCount) {
    show(platform, count_line);
    return kArithmeticOverflow;
  }
  // The whole report in one write.
  TextBuffer report(count_line.view());
  report.append_number(static_cast<unsigned>(lines)).append("\r\n");
  report.append(kReportDone).append("\r\n");
  show(platform, report);
  return kOk;
}

int run_line_converter(Platform& platform, const TargetFormat& format,
                       const Arguments& arguments) {
  return run_program(platform, format.identity, arguments,
                     [&](ConversionFiles& files, TextInput&) {
                       return convert_lines(platform, files.input, files.output, format,
                                            files.output_name);
                     });
}

}  // namespace txt2
