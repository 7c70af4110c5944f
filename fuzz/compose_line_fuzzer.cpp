// Composes an arbitrary text line for every target and checks the cut at
// 255 characters and the empty-line forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lineconv/convert_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
  for (const txt2::TargetFormat* format :
       {&txt2::cpp_format, &txt2::pas_format, &txt2::bas_format, &txt2::bat_format,
        &txt2::kvt_format, &txt2::log_format}) {
    txt2::BoundedString line = txt2::compose_line(*format, text);
    std::string expected;
    if (text.empty() && format->empty_line_form) {
      expected = std::string(*format->empty_line_form);
    } else {
      expected = (std::string(format->line_prefix) + text + std::string(format->line_suffix))
                     .substr(0, 255);
    }
    if (line.view() != expected) std::abort();
  }
  return 0;
}
