#include "lineconv/convert_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dialogue/screen.h"

namespace txt2 {
namespace {

static_assert(kMaxLineCount == std::numeric_limits<std::int16_t>::max());

// A format's prefix and suffix as 16-byte words (every format's fit one):
// each is copied to a line with one load and one store.
constexpr std::size_t kFrameWordSize = kMaxFrameSize;
struct LineFrame {
  std::uint8_t prefix[kFrameWordSize] = {};
  std::uint8_t suffix[kFrameWordSize] = {};
  std::size_t suffix_size = 0;
};

LineFrame frame_of(const TargetFormat& format) {
  LineFrame frame;
  std::memcpy(frame.prefix, format.line_prefix.data(), format.line_prefix.size());
  std::memcpy(frame.suffix, format.line_suffix.data(), format.line_suffix.size());
  frame.suffix_size = format.line_suffix.size();
  return frame;
}

// Reads a text line and writes its output line. The line is put together in
// the output's own block: the text is read to its place behind the prefix,
// so that each of its characters is copied once. A text line that its output
// line does not show as it is (by the target's rule, or cut) raises
// `not_shown`, one cut to fit also `cut_lines`; when `stop` is asked for,
// it tells whether the line may stop the whole program.
ErrorNumber convert_line(TextInput& input, TextOutput& output, const TargetFormat& format,
                         const LineFrame& frame, std::int32_t& not_shown, std::int32_t& cut_lines,
                         bool* stop) {
  static_assert(kMaxStringLength + 1 + kFrameWordSize <= TextOutput::kLineRoom);
  std::uint8_t* line = output.line_room();
  const std::size_t at = format.line_prefix.size();
  // The prefix goes in as a whole word: the bytes of the word past the
  // prefix are junk (zeros), which the text read behind the prefix then
  // covers. Whatever of them the text leaves is covered in turn by the
  // suffix word below, or lies past the line's end, where nothing reads it.
  std::memcpy(line, frame.prefix, kFrameWordSize);
  std::size_t size = 0;
  // One character more than the line takes tells whether the text was cut.
  const std::size_t room = kMaxStringLength - at;
  // The marks of the target's rule are looked for as the line's end is.
  bool look = format.shows_exactly != nullptr;
  if (format.marks != nullptr) {
    bool marked = false;
    if (ErrorNumber e = input.read_line(room + 1, line + at, size, *format.marks, marked);
        e != kOk) {
      return e;
    }
    look = format.marks->must_look(line + at, std::min(size, room), marked);
  } else if (ErrorNumber e = input.read_line(room + 1, line + at, size); e != kOk) {
    return e;
  }
  const bool cut = at + size + format.line_suffix.size() > kMaxStringLength;
  size = std::min(size, room);
  const std::string_view text(reinterpret_cast<const char*>(line + at), size);
  if (cut) ++cut_lines;
  bool shown = true;
  if (format.shows_exactly != nullptr && (cut || (look && !format.shows_exactly(text)))) {
    ++not_shown;
    shown = false;
  }
  std::size_t length = 0;
  if (size > 0 || !format.empty_line_form) {
    // The suffix too goes in as a whole word straight behind the text, up
    // to 16 bytes past it (room the static_assert above keeps); only its
    // own bytes count. Prefix, text and suffix are cut to 255 characters,
    // as compose_pieces cuts them: what lies past the cut is under the CR LF
    // below or past the line's end.
    std::memcpy(line + at + size, frame.suffix, kFrameWordSize);
    length = std::min(at + size + frame.suffix_size, kMaxStringLength);
  } else {
    // An empty text line whose format has a line of its own for it.
    std::string_view form = compose_pieces(format, {}).pieces[0];
    std::memcpy(line, form.data(), form.size());
    length = form.size();
  }
  // Only a line not shown as it is can stop the whole program.
  if (stop != nullptr && !shown) {
    *stop =
        format.stops_program(text, std::string_view(reinterpret_cast<const char*>(line), length));
  }
  line[length++] = kCarriageReturn;
  line[length++] = kLineFeed;
  return output.write_in_place(length);
}

}  // namespace

ErrorNumber write_fixed_lines(TextOutput& output, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    if (ErrorNumber e = output.write_line(line); e != kOk) return e;
  }
  return kOk;
}

ErrorNumber end_conversion(Platform& platform, TextInput& input, TextOutput& output,
                           const TargetFormat& format, std::string_view output_name,
                           const ConversionEnd& end) {
  if (ErrorNumber e = write_fixed_lines(output, end.footer_lines); e != kOk) return e;
  if (ErrorNumber e = input.close(); e != kOk) return e;
  if (ErrorNumber e = output.close(); e != kOk) return e;
  // The report tells of an output that has its name: a count too large for
  // it ends the run first, and otherwise the new file takes the name before
  // the success line is shown.
  if (end.line_count + end.fixed_lines <= kMaxLineCount) {
    if (ErrorNumber e = platform.files.put_output_in_place(); e != kOk) return e;
  }
  if (ErrorNumber e = show_report(platform, output_name, end.line_count, end.fixed_lines);
      e != kOk) {
    return e;
  }
  if (end.not_shown > 0) {
    show_line(platform, lines_warning(format.identity.label, end.not_shown_text, end.not_shown));
  }
  if (end.cut > 0) {
    TextBuffer cut = lines_warning(format.identity.label, kCutToFit, end.cut);
    if (format.exact_form != nullptr) cut.append(kWarningOption);
    show_line(platform, cut);
  }
  if (end.first_stop > 0) {
    std::string_view words = format.stop_words.empty() ? kWarningStop : format.stop_words;
    show_line(platform, stop_warning(words, format.identity.label, end.first_stop));
  }
  return kOk;
}

ComposedLine compose_pieces(const TargetFormat& format, std::string_view text_line) {
  ComposedLine line;
  std::size_t room = kMaxStringLength;
  auto add = [&](std::string_view piece) {
    std::size_t size = piece.size() < room ? piece.size() : room;
    room -= size;
    line.pieces[line.count++] = std::string_view(piece.data(), size);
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

ErrorNumber convert_lines(Platform& platform, TextInput& input, TextOutput& output,
                          const TargetFormat& format, std::string_view output_name,
                          BoundedString* cause) {
  if (ErrorNumber e = write_fixed_lines(output, format.header_lines); e != kOk) return e;
  std::int16_t line_count = 0;
  std::int32_t not_shown = 0;
  std::int32_t cut_lines = 0;
  // The first text line, counted from 1, that may stop the whole program.
  std::int32_t first_stop = 0;
  const LineFrame frame = frame_of(format);
  for (bool end = false; !end;) {
    bool stop = false;
    const bool look = first_stop == 0 && format.stops_program != nullptr;
    if (ErrorNumber e = convert_line(input, output, format, frame, not_shown, cut_lines,
                                     look ? &stop : nullptr);
        e != kOk) {
      return e;
    }
    if (line_count == kMaxLineCount) {
      return too_many_lines(format, false, kMaxLineCount + 1, true, cause);
    }
    ++line_count;
    if (stop) first_stop = line_count;
    if (ErrorNumber e = input.at_end(end); e != kOk) return e;
  }
  ErrorNumber e = end_conversion(platform, input, output, format, output_name,
                                 {format.footer_lines, line_count, fixed_lines(format), not_shown,
                                  kNotShownWithout, first_stop, cut_lines});
  // Only the report's sum passes 32767 there.
  return e == kArithmeticOverflow ? too_many_lines(format, false, line_count, false, cause) : e;
}

ErrorNumber too_many_lines(const TargetFormat& format, bool exact, std::int32_t text_lines,
                           bool at_least, BoundedString* cause) {
  if (cause == nullptr) return kArithmeticOverflow;
  TextBuffer words("Plik ");
  words.append(format.identity.label);
  if (exact) {
    words.append(" z opcja --exact miesci najwyzej ").append_number(kMaxLineCount);
    words.append(" linii, a linia ").append_number(kMaxLineCount + 1);
    words.append(" przypadla na linie tekstu ").append_number(static_cast<unsigned>(text_lines));
  } else {
    const int fixed = fixed_lines(format);
    words.append(" miesci najwyzej ").append_number(static_cast<unsigned>(kMaxLineCount - fixed));
    words.append(" linii tekstu");
    if (fixed > 0) words.append(" (").append_number(kMaxLineCount).append(" z liniami stalymi)");
    words.append(", a tekst ma ich ").append(at_least ? "co najmniej " : "");
    words.append_number(static_cast<unsigned>(text_lines));
  }
  *cause = BoundedString(words.view());
  return kArithmeticOverflow;
}

TextBuffer lines_warning(std::string_view label, std::string_view what, std::int32_t count) {
  TextBuffer text(kWarningLines);
  text.append(label).append(what);
  text.append_number(static_cast<std::uint64_t>(count));
  if (what == kNotShownWithout) text.append(kWarningOption);
  return text;
}

TextBuffer stop_warning(std::string_view words, std::string_view label, std::int32_t line) {
  TextBuffer text(words);
  text.append(label).append(": ");
  text.append_number(static_cast<std::uint64_t>(line)).append(kWarningOption);
  return text;
}

ErrorNumber show_report(Platform& platform, std::string_view output_name, std::int16_t line_count,
                        int fixed_lines) {
  BoundedString count_line =
      BoundedString::join({kReportCount, shown_name(platform, output_name), " : "});
  int lines = line_count + fixed_lines;
  if (lines > kMaxLineCount) {
    show_after_break_check(platform, count_line);
    return kArithmeticOverflow;
  }
  // The whole report in one write.
  TextBuffer report(count_line.view());
  report.append_number(static_cast<unsigned>(lines)).append("\r\n");
  report.append(kReportDone).append("\r\n");
  show_after_break_check(platform, report);
  return kOk;
}

int run_line_converter(Platform& platform, const TargetFormat& format, const Arguments& arguments) {
  return run_program(platform, format.identity, arguments, [&](ConversionFiles& files, TextInput&) {
    if (arguments.exact && format.exact_form != nullptr) {
      return convert_lines_exactly(platform, files.input, files.output, format, files.output_name,
                                   &files.error_cause);
    }
    return convert_lines(platform, files.input, files.output, format, files.output_name,
                         &files.error_cause);
  });
}

}  // namespace txt2
