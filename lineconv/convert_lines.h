// The two drivers of a line conversion, the default one and --exact, for
// each other and their tests (lineconv/line_converters.h is the whole
// program): the report, the warnings, the output line of a text line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

class BoundedString;
struct Platform;
struct TargetFormat;
struct TextInput;
struct TextOutput;

constexpr std::string_view kReportCount = "Ilosc lini w pliku ";
constexpr std::string_view kReportDone = "Konwersja zostala zakonczona pomyslnie.";

// The output line for one text line as its pieces, already cut: the
// empty-line form, or prefix, text and suffix cut to 255 characters.
struct ComposedLine {
  std::string_view pieces[3];
  std::size_t count = 0;
  std::span<const std::string_view> view() const { return {pieces, count}; }
};
ComposedLine compose_pieces(const TargetFormat& format, std::string_view text_line);

// Header lines, one line per text line, footer lines; closes both files and
// shows the report. Gives the error number that ends the run, 0 when done;
// for a count past 32767 `cause`, when given, says in words which limit the
// run passed and the count it reached.
ErrorNumber convert_lines(Platform& platform, TextInput& input, TextOutput& output,
                          const TargetFormat& format, std::string_view output_name,
                          BoundedString* cause = nullptr);

// The line of the warnings below the report: "Uwaga: liczba linii, ktorych
// plik LABEL" and `what`, then the count, of text lines that the file does
// not show as they are: without --exact (the option named after the count)
// and with it.
constexpr std::string_view kWarningLines = "Uwaga: liczba linii, ktorych plik ";
constexpr std::string_view kNotShownWithout = " nie wyswietli dokladnie: ";
constexpr std::string_view kNotShownWith = " nie moze wyswietlic dokladnie: ";
// Text lines whose output line is cut to its 255 characters: "Uwaga: liczba
// linii, ktorych plik LABEL nie pomiesci w calosci (255 znakow): N", and
// " (opcja --exact)" where the target has that form.
constexpr std::string_view kCutToFit = " nie pomiesci w calosci (255 znakow): ";
constexpr std::string_view kWarningOption = " (opcja --exact)";

// The second warning line, without --exact, when a text line may stop the
// whole program: "Uwaga: pierwsza linia, ktora moze zatrzymac plik LABEL: N
// (opcja --exact)" (`words` a target's own, in place of kWarningStop), N the
// first such text line, counted from 1.
constexpr std::string_view kWarningStop = "Uwaga: pierwsza linia, ktora moze zatrzymac plik ";

// The same with the format's --exact form: each text line read whole, in
// pieces, and written in as many lines as its form takes; the report counts
// the lines written, and passing 32767 ends the run with 215.
ErrorNumber convert_lines_exactly(Platform& platform, TextInput& input, TextOutput& output,
                                  const TargetFormat& format, std::string_view output_name,
                                  BoundedString* cause = nullptr);

// Ends the run for a count past 32767: sets `cause` (when given) to the
// limit of the format's file and the count reached, and gives 215. Without
// --exact `text_lines` is the number of text lines (`at_least`: reading
// stopped there); with it (`exact`), the text line at which the file's
// 32768th line fell.
ErrorNumber too_many_lines(const TargetFormat& format, bool exact, std::int32_t text_lines,
                           bool at_least, BoundedString* cause);

// How a conversion ends, once its text lines are written: the footer lines,
// the counts for the report, and the text lines not shown as they are, for
// the warning of `not_shown_text` (kNotShownWithout or kNotShownWith).
struct ConversionEnd {
  std::span<const std::string_view> footer_lines;
  std::int16_t line_count = 0;
  int fixed_lines = 0;
  std::int32_t not_shown = 0;
  std::string_view not_shown_text;
  std::int32_t first_stop = 0;  // the text line of the second warning; 0: none
  std::int32_t cut = 0;         // text lines whose output line was cut to fit
};

// Writes the footer lines, closes the input and then the output, shows the
// report and, when some text lines are not shown as they are, the warning,
// and the second one when a text line may stop the whole program.
ErrorNumber end_conversion(Platform& platform, TextInput& input, TextOutput& output,
                           const TargetFormat& format, std::string_view output_name,
                           const ConversionEnd& end);

}  // namespace txt2
