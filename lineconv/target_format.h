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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dialogue/converter_identity.h"
#include "text/line_stops.h"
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
  // Whether the output line of a text line (at most 255 characters, before
  // the line's cut) shows that text as it is where the file runs; null for a
  // target with no rule a text could break. The warning counts the others.
  bool (*shows_exactly)(std::string_view text) = nullptr;
  // The target's --exact form; null when it writes with --exact what it
  // writes without.
  const ExactForm* exact_form = nullptr;
  // Whether the default output line `line` of the text `text` (both as
  // written, cut to 255 characters) may end the whole program where it
  // runs, not that line alone: stop the compiler, or run a command or write
  // a file. Asked only about lines not shown as they are; null for a target
  // with none. The second warning names the first text line that does.
  bool (*stops_program)(std::string_view text, std::string_view line) = nullptr;
  // The bytes `shows_exactly` looks for, found as the line's end is looked
  // for: a line without them is shown as it is, and the rule is asked only
  // about the others. Null: the rule is asked about every line.
  const LineMarks* marks = nullptr;
  // The second warning's words before the label; empty: kWarningStop's.
  std::string_view stop_words = {};
};

// A line's prefix and suffix are at most this long, so that a line
// converter copies each to a line as one 16-byte word.
constexpr std::size_t kMaxFrameSize = 16;
constexpr bool frame_fits(const TargetFormat& format) {
  return format.line_prefix.size() <= kMaxFrameSize && format.line_suffix.size() <= kMaxFrameSize;
}

// The number of fixed lines: header lines plus footer lines.
inline int fixed_lines(const TargetFormat& format) {
  return static_cast<int>(format.header_lines.size() + format.footer_lines.size());
}

extern const TargetFormat cpp_format;
extern const TargetFormat pas_format;
extern const TargetFormat bas_format;
extern const TargetFormat bat_format;
extern const TargetFormat kvt_format;
extern const TargetFormat log_format;

// The six, in the order of their programs.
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

// How many leading bytes of `text` are known to hold none of `Marks` and no
// control byte (a tab aside when `TabShown`), looked at 32 and then 16 at a
// time: the line is in the cache already, and most lines hold none. Without
// SSE2 none are known, and the caller looks at every byte.
template <bool TabShown, std::uint8_t... Marks>
std::size_t clean_prefix([[maybe_unused]] std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i marks[] = {_mm_set1_epi8(static_cast<char>(Marks))...};
  auto hits = [&](std::size_t from) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    // 0x00 to 0x1F (as unsigned bytes) or 0x7F.
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, low), v), _mm_cmpeq_epi8(v, del));
    for (const __m128i& mark : marks) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, mark));
    if constexpr (TabShown) {
      hit = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kTab))), hit);
    }
    return hit;
  };
  for (; at + 32 <= text.size(); at += 32) {
    if (_mm_movemask_epi8(_mm_or_si128(hits(at), hits(at + 16))) != 0) return at;
  }
  if (at + 16 <= text.size() && _mm_movemask_epi8(hits(at)) == 0) at += 16;
#endif
  return at;
}

}  // namespace txt2
