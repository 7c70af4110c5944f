/*
 * Runs a line conversion from the parsed arguments to the report on the screen. run_line_converter
 * hands run_program a callback that picks the exact or the default conversion, and both finish in
 * end_conversion, which closes the files, puts the output in place and shows the report and
 * warnings. Errors travel up as ErrorNumber values, and the first one ends the run.
 * kArithmeticOverflow stands for too many lines, and too_many_lines adds the words that explain
 * it.
 */
#include "lineconv/convert_lines.h"

#include <limits>

#include "dialogue/arguments.h"
#include "dialogue/front_end.h"
#include "dialogue/program.h"
#include "dialogue/screen.h"
#include "lineconv/line_converters.h"
#include "lineconv/target_format.h"
#include "platform/platform.h"
#include "strings/bounded_string.h"
#include "strings/text_buffer.h"
#include "text/text_input.h"
#include "text/text_output.h"

namespace txt2 {
namespace {

// The line of the warnings below the report, for `count` text lines that
// the file does not show as they are; `what` is kNotShownWithout or
// kNotShownWith.
TextBuffer lines_warning(std::string_view label, std::string_view what, std::int32_t count);

// The second warning line, for the first text line that may stop the
// whole program: kWarningStop, or a target's own `words` in its place.
TextBuffer stop_warning(std::string_view words, std::string_view label, std::int32_t line);

// "Ilosc lini w pliku NAME : N" and "Konwersja zostala zakonczona pomyslnie.";
// gives 215 when N passes 32767, after the text up to " : ".
ErrorNumber show_report(Platform& platform, std::string_view output_name, std::int16_t line_count,
                        int fixed_lines);

// Line counts are carried as std::int16_t, so a higher limit would let a count wrap before it is
// compared.
static_assert(kMaxLineCount == std::numeric_limits<std::int16_t>::max());

}  // namespace

// The order matters: the footer needs an open output, and a failed close must end the run before
// the output takes its name or success is reported. The exact conversion has already written and
// counted its fixed lines, so it passes no footer and a fixed count of 0; otherwise they would be
// written or counted twice.
ErrorNumber end_conversion(Platform& platform, TextInput& input, TextOutput& output,
                           const TargetFormat& format, std::string_view output_name,
                           const ConversionEnd& end) {
  if (ErrorNumber e = write_lines(output, end.footer_lines); e != kOk) return e;
  if (ErrorNumber e = input.close(); e != kOk) return e;
  if (ErrorNumber e = output.close(); e != kOk) return e;
  // The report tells of an output that has its name: a count too large for
  // it ends the run first, and otherwise the new file takes the name before
  // the success line is shown.
  if (end.line_count + end.fixed_lines <= kMaxLineCount) {
    if (ErrorNumber e = platform.files.put_output_in_place(); e != kOk) return e;
  }
  // When the sum is above 32767 the output was not put in place above, and this call returns
  // kArithmeticOverflow, so no warning follows.
  if (ErrorNumber e = show_report(platform, output_name, end.line_count, end.fixed_lines);
      e != kOk) {
    return e;
  }
  if (end.not_shown > 0) {
    show_line(platform, lines_warning(format.identity.label, end.not_shown_text, end.not_shown));
  }
  if (end.cut > 0) {
    TextBuffer cut = lines_warning(format.identity.label, kCutToFit, end.cut);
    // lines_warning adds the option only to the kNotShownWithout text, so it is added here, and
    // only for a target that has an exact form to offer.
    if (format.exact_form != nullptr) cut.append(kWarningOption);
    show_line(platform, cut);
  }
  if (end.first_stop > 0) {
    // Both a target without a rule and a rule without words of its own fall back to kWarningStop.
    const std::string_view own = format.rule != nullptr ? format.rule->stop_words : "";
    const std::string_view words = own.empty() ? kWarningStop : own;
    show_line(platform, stop_warning(words, format.identity.label, end.first_stop));
  }
  return kOk;
}

// Splits the output line into views of the format's strings and of text_line, cut so that together
// they hold at most kMaxStringLength characters. In C, a text of 242 after the 9-character prefix
// leaves room for 4, so the 5-character suffix loses its last one.
ComposedLine compose_pieces(const TargetFormat& format, std::string_view text_line) {
  ComposedLine line;
  std::size_t room = kMaxStringLength;
  auto add = [&](std::string_view piece) {
    // Once the room is used up, later pieces become empty but are still counted, so an ordinary
    // line has three pieces whatever its length.
    std::size_t size = piece.size() < room ? piece.size() : room;
    room -= size;
    line.pieces[line.count++] = std::string_view(piece.data(), size);
  };
  // A target without a special form writes an empty line as prefix and suffix alone, such as PRINT
  // "" in BASIC.
  if (text_line.empty() && format.empty_line_form) {
    add(*format.empty_line_form);
  } else {
    add(format.line_prefix);
    add(text_line);
    add(format.line_suffix);
  }
  return line;
}

// Too many lines can show up at two points: while the text is read, or only when the fixed lines
// are added at the end. Each goes to too_many_lines with what is known by then. A null cause is
// allowed and leaves just the error number.
ErrorNumber convert_lines(Platform& platform, TextInput& input, TextOutput& output,
                          const TargetFormat& format, std::string_view output_name,
                          BoundedString* cause) {
  if (ErrorNumber e = write_lines(output, format.header_lines); e != kOk) return e;
  LineCounts counts;
  ErrorNumber e = format.convert_text(input, output, format, counts);
  // Reading stops at the 32768th text line.
  if (e == kArithmeticOverflow)
    return too_many_lines(format, false, kMaxLineCount + 1, true, cause);
  if (e != kOk) return e;
  // counts.lines leaves out the header and footer, which are added through fixed_lines. In C, with
  // 8 of them, 32759 text lines just fit, while 32760 make 32768 and end in overflow.
  e = end_conversion(platform, input, output, format, output_name,
                     {format.footer_lines, counts.lines, fixed_lines(format), counts.not_shown,
                      kNotShownWithout, counts.first_stop, counts.cut});
  // Only the report's sum passes 32767 there.
  return e == kArithmeticOverflow ? too_many_lines(format, false, counts.lines, false, cause) : e;
}

// Returns kArithmeticOverflow in every case, so callers can return its result directly. With exact
// set, text_lines is the number of the text line where the limit was reached; otherwise it is how
// many lines the text has, or a lower bound when at_least is set.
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
    // The limit given is for text lines alone: 32759 for C with its 8 fixed lines. For a target
    // with none, such as BASIC, it is the full 32767 and the remark in brackets is left out.
    words.append(" miesci najwyzej ").append_number(static_cast<unsigned>(kMaxLineCount - fixed));
    words.append(" linii tekstu");
    if (fixed > 0) words.append(" (").append_number(kMaxLineCount).append(" z liniami stalymi)");
    words.append(", a tekst ma ich ").append(at_least ? "co najmniej " : "");
    words.append_number(static_cast<unsigned>(text_lines));
  }
  *cause = BoundedString(words.view());
  return kArithmeticOverflow;
}

namespace {

TextBuffer lines_warning(std::string_view label, std::string_view what, std::int32_t count) {
  TextBuffer text(kWarningLines);
  text.append(label).append(what);
  text.append_number(static_cast<std::uint64_t>(count));
  // The count left over with --exact gets no hint, since the option is already in use.
  if (what == kNotShownWithout) text.append(kWarningOption);
  return text;
}

// The label and line follow directly after the words, ending for example in "CPP: 2" and the
// option. The option is added without a check, which fits because the exact conversion passes no
// stopping line.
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
  // Added as int, so that 32760 and 8 give 32768 and fail the test below rather than wrapping in
  // 16 bits.
  int lines = line_count + fixed_lines;
  if (lines > kMaxLineCount) {
    // The line stays on the screen without its number or line end, and the success line is not
    // shown.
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

}  // namespace

// A target without an exact form ignores --exact and takes the default path, so its output and
// report are the same with or without the option. The callback captures by reference, so it must
// not be kept beyond this call. Both paths get files.error_cause to fill with the words for a 215.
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

int run_line_converter(Platform& platform, const TargetFormat& format, int argc,
                       const char* const* argv, bool slash_options) {
  return run_line_converter(platform, format, arguments_from(argc, argv, slash_options));
}

}  // namespace txt2
