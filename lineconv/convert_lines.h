// The line conversion shared by the six line converters, and its report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/dialogue.h"
#include "lineconv/target_format.h"

namespace txt2 {

constexpr std::string_view kReportCount = "Ilosc lini w pliku ";
constexpr std::string_view kReportDone = "Konwersja zostala zakonczona pomyslnie.";

// The output line for one text line: the empty-line form, or prefix, text
// and suffix joined and cut to 255 characters.
BoundedString compose_line(const TargetFormat& format, std::string_view text_line);

// The same line as its pieces, already cut, for writing without joining.
struct ComposedLine {
  std::string_view pieces[3];
  std::size_t count = 0;
  std::span<const std::string_view> view() const { return {pieces, count}; }
};
ComposedLine compose_pieces(const TargetFormat& format, std::string_view text_line);

// Header lines, one line per text line, footer lines; closes both files and
// shows the report. Gives the error number that ends the run, 0 when done.
ErrorNumber convert_lines(Platform& platform, TextInput& input, TextOutput& output,
                          const TargetFormat& format, std::string_view output_name);

// "Ilosc lini w pliku NAME : N" and "Konwersja zostala zakonczona pomyslnie.";
// gives 215 when N passes 32767, after the text up to " : ".
ErrorNumber show_report(Platform& platform, std::string_view output_name,
                        std::int16_t line_count, int fixed_lines);

// A whole line converter program; gives the exit code.
int run_line_converter(Platform& platform, const TargetFormat& format,
                       const Arguments& arguments);

}  // namespace txt2
