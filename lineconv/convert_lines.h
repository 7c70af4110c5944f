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

// The line of the warnings below the report: "Uwaga: liczba linii, ktorych
// plik LABEL" and `what`, then the count, of text lines that the file does
// not show as they are: without --exact (the option named after the count)
// and with it.
constexpr std::string_view kWarningLines = "Uwaga: liczba linii, ktorych plik ";
constexpr std::string_view kNotShownWithout = " nie wyswietli dokladnie: ";
constexpr std::string_view kNotShownWith = " nie moze wyswietlic dokladnie: ";
constexpr std::string_view kWarningOption = " (opcja --exact)";
TextBuffer lines_warning(std::string_view label, std::string_view what, std::int32_t count);

// The same with the format's --exact form: each text line read whole, in
// pieces, and written in as many lines as its form takes; the report counts
// the lines written, and passing 32767 ends the run with 215.
ErrorNumber convert_lines_exactly(Platform& platform, TextInput& input, TextOutput& output,
                                  const TargetFormat& format, std::string_view output_name);

// "Ilosc lini w pliku NAME : N" and "Konwersja zostala zakonczona pomyslnie.";
// gives 215 when N passes 32767, after the text up to " : ".
ErrorNumber show_report(Platform& platform, std::string_view output_name,
                        std::int16_t line_count, int fixed_lines);

// A whole line converter program; gives the exit code.
int run_line_converter(Platform& platform, const TargetFormat& format,
                       const Arguments& arguments);

}  // namespace txt2
