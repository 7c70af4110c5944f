// The line converters, each a constant record.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "dialogue/converter_identity.h"
#include "lineconv/exact_form.h"

namespace txt2 {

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

}  // namespace txt2
