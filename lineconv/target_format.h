// The line converters, each a constant record, and what their targets
// share: the record, the --exact form's writer, and the byte rules the
// source targets use. Each target's own file (cpp_target.cpp,
// pas_target.cpp, bas_target.cpp, bat_target.cpp, script_targets.cpp)
// holds its record, its default lines, its warning rule and its writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "dialogue/converter_identity.h"
#include "lineconv/line_converters.h"
#include "platform/error_number.h"
#include "text/line_stops.h"
#include "text/text_input.h"
#include "text/text_output.h"

namespace txt2 {

// A count of lines: signed 16 bits, as on DOS.
constexpr int kMaxLineCount = 32767;

// The --exact file being written: every line of it, fixed lines included,
// goes through write_line, which ends the run with 215 (kArithmeticOverflow)
// rather than write the 32768th. So no count passes 32767, however long a
// text line is.
struct ExactFile {
  TextOutput& output;
  std::int32_t lines = 0;       // lines written so far: the report's number
  std::int32_t statements = 0;  // the form's own count across the file
  bool single_byte = false;     // the text comes in a code page, a byte a character
  ErrorNumber write_line(std::span<const std::string_view> pieces) {
    if (lines == kMaxLineCount) return kArithmeticOverflow;
    ++lines;
    return output.write_line(pieces);
  }
  ErrorNumber write_line(std::string_view line) { return write_line({&line, 1}); }
};

// Fixed lines (a format's header or footer) written to `file`, a TextOutput
// or an ExactFile, each followed by CR LF.
template <typename File>
ErrorNumber write_lines(File& file, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    if (ErrorNumber e = file.write_line(line); e != kOk) return e;
  }
  return kOk;
}

// The state of one text line being written, across the chunks it is read in.
struct ExactLine {
  bool first = true;        // the next chunk starts the text line
  bool exact = true;        // false once a character could not be shown as it is
  std::uint32_t state = 0;  // the form's own, 0 at the start of each text line
};

// Writes the output lines of `chunk`, the next piece of one text line; `last` comes
// with the chunk that ends the text line (a chunk may be empty only then). A text line
// of at most 255 characters comes whole, as one chunk with `first` and `last`; a longer
// one in chunks of at most 255 characters, cut anywhere. Every output line written is
// at most 255 characters before its CR LF; the writer sets `line.first` to false after
// the first chunk.
using ExactWriter = ErrorNumber (*)(ExactFile& file, std::string_view chunk, bool last,
                                    ExactLine& line);

// The --exact form of a target: its fixed lines and its writer of text lines;
// `end`, when there is one, writes what comes between the last text line and
// the footer lines.
struct ExactForm {
  std::span<const std::string_view> header_lines;
  std::span<const std::string_view> footer_lines;
  ExactWriter write;
  ErrorNumber (*end)(ExactFile& file) = nullptr;
};

// The most statements a procedure of the --exact Pascal program holds (Free
// Pascal refuses a block of more than 7,279).
constexpr std::int32_t kPascalPartSize = 4000;

// A target's warning rule: the text lines that its default output lines do
// not show as they are where the file runs, and those that may stop the
// whole program there. It is stated once, as the bytes it looks for and
// what it asks of a line that holds one: the line's reading finds the first
// of them in the pass that copies the line and finds its end, and the rule
// is asked only about a line that holds one or whose edges `marks` name
// (LineMarks), from that mark on.
struct LineRule {
  LineMarks marks;
  // Whether the output line of `text` (at most 255 characters, before the
  // line's cut) shows it as it is; its first mark is at `mark`, text.size()
  // when it holds none. The warning counts the others.
  bool (*shows)(std::string_view text, std::size_t mark);
  // Whether the default output line `line` of `text` (both as written, cut
  // to 255 characters), a line not shown as it is, may end the whole
  // program where it runs, not that line alone: stop the compiler, or run a
  // command or write a file; the text's first mark is at `mark`. Null for a
  // target with none. The second warning names the first text line that
  // does, in `stop_words` (empty: kWarningStop's) before the label.
  bool (*stops)(std::string_view text, std::size_t mark, std::string_view line) = nullptr;
  std::string_view stop_words = {};
};

// What the conversion of the text lines counts: the lines written (at most
// 32767), those not shown as they are, the first that may stop the whole
// program (counted from 1; 0: none), and those whose output line was cut
// to fit.
struct LineCounts {
  std::int16_t lines = 0;
  std::int32_t not_shown = 0;
  std::int32_t first_stop = 0;
  std::int32_t cut = 0;
};

// The conversion of a target's text lines in its default form: the text
// from the input's next byte to its end, one output line each, counted;
// convert_text_lines (text_lines.h) with the target's format.
struct TargetFormat;
using TextLinesConversion = ErrorNumber (*)(TextInput& input, TextOutput& output,
                                            const TargetFormat& format, LineCounts& counts);

// The constant description of one line converter: the program and the
// output it writes. Each program's report counts its fixed lines, the
// header and footer lines, besides one line per text line.
struct TargetFormat {
  ConverterIdentity identity;
  std::span<const std::string_view> header_lines;
  std::string_view line_prefix;
  std::string_view line_suffix;
  // The whole output line for an empty text line, when the target has one.
  std::optional<std::string_view> empty_line_form;
  std::span<const std::string_view> footer_lines;
  // The target's warning rule; null for a target with no rule a text could
  // break.
  const LineRule* rule = nullptr;
  // The target's --exact form; null when it writes with --exact what it
  // writes without.
  const ExactForm* exact_form = nullptr;
  // Its text lines' conversion, with its rule and sizes compiled in.
  TextLinesConversion convert_text = nullptr;
};

// A line's prefix and suffix, and the line of an empty text line, are at
// most this long, so that a line converter copies each to a line as one
// 16-byte word.
constexpr std::size_t kMaxFrameSize = 16;
constexpr bool frame_fits(const TargetFormat& format) {
  return format.line_prefix.size() <= kMaxFrameSize && format.line_suffix.size() <= kMaxFrameSize &&
         (!format.empty_line_form || format.empty_line_form->size() <= kMaxFrameSize);
}

// The number of fixed lines: header lines plus footer lines.
inline int fixed_lines(const TargetFormat& format) {
  return static_cast<int>(format.header_lines.size() + format.footer_lines.size());
}

// The six (declared in lineconv/line_converters.h), in the order of their programs.
inline constexpr const TargetFormat* line_formats[] = {&cpp_format, &pas_format, &bas_format,
                                                       &bat_format, &kvt_format, &log_format};

// A control byte: 0x00 to 0x1F and 0x7F.
constexpr bool is_control_byte(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F;
}
// The tab: printf passes it on as it is; Pascal's Crt and bwBASIC move to
// tab stops of their own, so their exact forms write it as the blanks up to
// the screen's next stop.
constexpr std::uint8_t kTab = 0x09;

// A byte's value in decimal, without leading zeros, put at `out`; gives how
// many digits (1 to 3): the n of Pascal's #n and BASIC's CHR$(n).
inline std::size_t put_decimal(std::uint8_t byte, char* out) {
  std::size_t size = 0;
  if (byte >= 100) out[size++] = static_cast<char>('0' + byte / 100);
  if (byte >= 10) out[size++] = static_cast<char>('0' + byte / 10 % 10);
  out[size++] = static_cast<char>('0' + byte % 10);
  return size;
}

// Whether the default output line shows `text` (at most 255 characters,
// before the line's cut) as it is, by the target's rule asked about the
// whole text: true for a target with none.
inline bool shows_exactly(const TargetFormat& format, std::string_view text) {
  if (format.rule == nullptr) return true;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return format.rule->shows(text, format.rule->marks.first_mark(bytes, text.size()));
}

}  // namespace txt2
