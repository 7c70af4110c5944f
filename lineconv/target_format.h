// The constant description of one line converter's output.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace txt2 {

struct TargetFormat {
  std::span<const std::string_view> header_lines;
  std::string_view line_prefix;
  std::string_view line_suffix;
  // The whole output line for an empty text line, when the target has one.
  std::optional<std::string_view> empty_line_form;
  std::span<const std::string_view> footer_lines;
  // The number of fixed lines: header lines plus footer lines.
  int report_offset;
};

extern const TargetFormat cpp_format;
extern const TargetFormat pas_format;
extern const TargetFormat bas_format;
extern const TargetFormat bat_format;
extern const TargetFormat kvt_format;
extern const TargetFormat log_format;

}  // namespace txt2
